// Utility bills of a tenancy: electricity, gas, water, service charge and others by month.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { money, monthName } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { monthKey } from '../logic/dates.js';
import { billTotal } from '../logic/amounts.js';
import { addRecord } from '../store/document.js';
import { shownNewestFirst } from '../store/building-choice.js';
import { PROBLEMS } from '../logic/checks.js';
import { setInput, textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { modal } from '../ui/dialog.js';
import { addBtn, cancelAndSave, choiceCell, delBtn, field, head, notesCell, table } from '../ui/builders.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { commit } from '../ui/changes.js';
import { copiedTenantCell, leaseUnitLink, offeredLeaseOptions, pickedLease } from './parts/lease-choice.js';

export function utilities() {
  const page = listPage('utilities', shownNewestFirst('utilities'));
  const rows = page.rows.map((bill) => html`
    <tr>
      <td>${monthName(bill.month)}</td>
      ${copiedTenantCell(bill)}
      <td>${money(bill.electric)}</td>
      <td>${money(bill.gas)}</td>
      <td>${money(bill.water)}</td>
      <td>${money(bill.service)}</td>
      <td>${money(bill.other)}</td>
      <td><b>${money(billTotal(bill))}</b></td>
      <td>${delBtn('utilities', bill.id)}</td>
    </tr>`);
  return html`
    ${head(tr('ইউটিলিটি বিল', 'Utility Bills'),
      tr('বিদ্যুৎ, গ্যাস, পানি, সার্ভিস চার্জ ও অন্যান্য বিল', 'Electricity, gas, water, service charge and other bills'),
      addBtn('utility', tr('নতুন বিল', 'Add bill')))}
    ${pagedList(page, ['ভাড়াটিয়া, ইউনিট বা নোট', 'tenant, unit or note'],
      table([tr('মাস', 'Month'), tr('ভাড়াটিয়া', 'Tenant'), tr('বিদ্যুৎ', 'Electric'), tr('গ্যাস', 'Gas'), tr('পানি', 'Water'),
        tr('সার্ভিস', 'Service'), tr('অন্যান্য', 'Other'), tr('মোট', 'Total'), tr('কার্যক্রম', 'Action')], rows))}`;
}

function fillUtility() {
  const lease = pickedLease('ubLease');
  if (lease) setInput('ubService', lease.serviceCharge);
}

export function formUtility() {
  modal(tr('ইউটিলিটি বিল যোগ', 'Add Utility Bill'), html`
    <div class="formgrid">
      ${choiceCell('ubLease', tr('ভাড়াটিয়া', 'Tenant'), offeredLeaseOptions(), 'span2', 'fillUtility')}
      ${field('ubMonth', tr('মাস', 'Month'), monthKey(), 'month')}
      ${field('ubElectric', tr('বিদ্যুৎ', 'Electricity'), 0, 'number')}
      ${field('ubGas', tr('গ্যাস', 'Gas'), 0, 'number')}
      ${field('ubWater', tr('পানি', 'Water'), 0, 'number')}
      ${field('ubService', tr('সার্ভিস চার্জ', 'Service charge'), 0, 'number')}
      ${field('ubOther', tr('অন্যান্য', 'Other'), 0, 'number')}
      ${notesCell('ubNote', tr('নোট/মিটার রিডিং', 'Note / meter reading'))}
    </div>`,
  cancelAndSave('saveUtility', tr('সংরক্ষণ', 'Save')));
  fillUtility();
}

function saveUtility() {
  const check = formCheck();
  const lease = pickedLease('ubLease');
  if (!lease) check.note('ubLease', PROBLEMS.noLease);
  const amounts = {
    electric: check.amount('ubElectric'),
    gas: check.amount('ubGas'),
    water: check.amount('ubWater'),
    service: check.amount('ubService'),
    other: check.amount('ubOther')
  };
  const month = check.date('ubMonth', 'month');
  if (!check.passed()) return;
  const bill = {
    id: uid('UB'),
    tenantId: lease.tenantId,
    tenant: lease.tenant,
    unit: lease.unit,
    ...leaseUnitLink(lease),
    month,
    ...amounts,
    note: textIn('ubNote')
  };
  commit(() => addRecord('utilities', bill));
}

export const utilitiesWiring = {
  views: { utilities },
  forms: { utility: formUtility },
  actions: [['fillUtility', fillUtility, 'change'], ['saveUtility', saveUtility]]
};
