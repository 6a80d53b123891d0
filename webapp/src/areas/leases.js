// Lease agreements: the list, the new-agreement form and the detail window.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText, digitsText, money } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { currentYear, today } from '../logic/dates.js';
import { PROBLEMS, termProblem, unitLetProblem } from '../logic/checks.js';
import { agreementNoProblem, proposedAgreementNo } from '../logic/agreements.js';
import { addRecord, recordById, records, settingsRecord, tenantById, unitByCode, unitById } from '../store/document.js';
import { shownRecords, unitOf } from '../store/building-choice.js';
import { pickedUnit, unitLink, unitOptions } from './parts/unit-choice.js';
import { $, setInput, textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { modal } from '../ui/dialog.js';
import {
  addBtn, badge, cancelAndSave, choiceCell, choiceList, choiceOption, delBtn, field, head, labelledLine, notesCell, table, textInputCell, checkCell
} from '../ui/builders.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { receiptSeries } from '../ui/sync-runner.js';
import { commit } from '../ui/changes.js';
import { statementButton } from './parts/statement.js';
import { leaseEndButton, moveOutLine } from './parts/lease-end.js';
import { moveInReceipt, moveInReceiptButton } from './parts/move-in-receipt.js';
import { issueMoveInReceipt, openingBalance } from '../logic/move-in.js';
import { openingOf } from '../logic/ledger.js';
import { increaseRuleText, rentChangeLines } from './parts/rent-increase.js';
import { historyButton } from './parts/record-history.js';

export function leases() {
  const page = listPage('leases', shownRecords('leases'));
  const rows = page.rows.map((lease) => html`
    <tr${lease.status === 'ended' ? html` class="endedRow"` : ''}>
      <td><b>${digitsText(lease.agreementNo)}</b></td>
      <td>${lease.tenant}</td>
      <td>${digitsText(lease.unit)}</td>
      <td>${dateText(lease.start)}</td>
      <td>${dateText(lease.end)}${lease.moveOut ? html`<br><small>${tr('বাসা ছেড়েছেন', 'Moved out')} ${dateText(lease.moveOut)}</small>` : ''}</td>
      <td>${money(lease.monthlyRent)} + ${money(lease.serviceCharge)}</td>
      <td>${money(lease.deposit)}</td>
      <td>${badge(lease.status)}</td>
      <td><button class="ghost mini" data-viewlease="${lease.id}">${tr('দেখুন', 'View')}</button> ${delBtn('leases', lease.id)}</td>
    </tr>`);
  return html`
    ${head(tr('ভাড়ার চুক্তি', 'Rental Agreements'),
      tr('চুক্তি নম্বর, মেয়াদ, জামানত, মাসিক ভাড়া ও সাক্ষী', 'Agreement number, term, deposit, monthly rent and witnesses'),
      addBtn('lease', tr('নতুন চুক্তি', 'New agreement')))}
    ${pagedList(page, ['চুক্তি নং, ভাড়াটিয়া বা ইউনিট', 'agreement no., tenant or unit'],
      table([tr('চুক্তি', 'Agreement'), tr('ভাড়াটিয়া', 'Tenant'), tr('ইউনিট', 'Unit'), tr('শুরু', 'Start'), tr('শেষ', 'End'),
        tr('মাসিক', 'Monthly'), tr('জামানত', 'Deposit'), tr('অবস্থা', 'Status'), tr('কার্যক্রম', 'Action')], rows))}`;
}

function fillLeaseAmounts() {
  const unit = pickedUnit('lUnit');
  if (!unit) return;
  setInput('lRent', unit.rent);
  setInput('lService', unit.service);
}

export function formLease() {
  const tenantOptions = records('tenants').map((tenant) => choiceOption(tenant.id, `${tenant.name} • ${tenant.phone}`));
  const unitChoices = unitOptions(records('units').filter((unit) => unit.status !== 'maintenance'),
    (unit) => `${digitsText(unit.unit)} • ${unit.type} • ${money(unit.rent)}`);
  modal(tr('নতুন ভাড়ার চুক্তি', 'New Rental Agreement'), html`
    <div class="formgrid">
      ${choiceCell('lTenant', tr('ভাড়াটিয়া', 'Tenant'), tenantOptions, 'span2')}
      ${choiceCell('lUnit', tr('ইউনিট', 'Unit'), unitChoices, '', 'fillLeaseAmounts')}
      ${field('lAgr', tr('চুক্তি নম্বর', 'Agreement no.'), proposedAgreementNo(records('leases'), currentYear()))}
      ${field('lStart', tr('শুরুর তারিখ', 'Start date'), today(), 'date')}
      ${field('lEnd', tr('শেষ তারিখ', 'End date'), '', 'date')}
      ${field('lRent', tr('মাসিক ভাড়া', 'Monthly rent'), 0, 'number')}
      ${field('lService', tr('সার্ভিস চার্জ', 'Service charge'), 0, 'number')}
      ${field('lDeposit', tr('জামানত', 'Deposit'), 0, 'number')}
      ${field('lAdvance', tr('অগ্রিম', 'Advance'), 0, 'number')}
      ${checkCell('lMoveIn', tr('জামানত ও অগ্রিম এখন গ্রহণ করা হলো: রসিদ দিন', 'Deposit and advance received now: give a receipt'), true, 'span3')}
      ${field('lDue', tr('ভাড়া দেওয়ার দিন', 'Due day'), settingsRecord().rentDay, 'number')}
      ${field('lIncrement', tr('ভাড়া বৃদ্ধির নিয়ম', 'Increment'), 'বার্ষিক ৫%')}
      ${field('lW1', tr('সাক্ষী ১', 'Witness 1'), '')}
      ${field('lW2', tr('সাক্ষী ২', 'Witness 2'), '')}
      ${notesCell('lNote', tr('নোট/শর্ত', 'Note / Terms'))}
      ${checkCell('lSitting', tr('ভাড়াটিয়া আগে থেকেই আছেন: হিসাব নিচের তারিখ থেকে, আগের জেরসহ', 'The tenant already lives here: keep accounts from the date below, with the balance brought forward'), false, 'span3')}
      ${choiceList('lOpeningKind', tr('আগের জের', 'Balance brought forward'), [['owed', tr('বকেয়া', 'Owed by the tenant')], ['advance', tr('অগ্রিম জমা', 'Advance held')]])}
      ${field('lOpeningAmount', tr('আগের জেরের টাকা', 'Amount brought forward'), 0, 'number')}
      ${field('lOpeningDate', tr('যে তারিখ থেকে হিসাব', 'Accounts from'), today(), 'date')}
      ${textInputCell('lOpeningNote', tr('আগের জেরের বিবরণ', 'Note on the balance'), '', 'span3')}
    </div>`,
  cancelAndSave('saveLease', tr('সংরক্ষণ', 'Save')));
  fillLeaseAmounts();
}

function saveLease() {
  const check = formCheck();
  const tenant = tenantById(textIn('lTenant'));
  const code = textIn('lUnit');
  const unit = code === '' ? undefined : pickedUnit('lUnit');
  if (!tenant) check.note('lTenant', PROBLEMS.noTenant);
  // Only the leases of this very unit hold it: another building may have a unit of the same code.
  const holders = unit ? records('leases').filter((lease) => unitOf(lease) === unit) : records('leases');
  check.note('lUnit', code === '' ? PROBLEMS.noUnit : unitLetProblem(holders, code));
  // Agreement numbers are unique across every building's leases.
  const agreementNo = textIn('lAgr');
  check.note('lAgr', agreementNoProblem(records('leases'), agreementNo));
  // The rent account counts its months from the start date.
  const start = check.date('lStart');
  if (start === '') check.note('lStart', PROBLEMS.startMissing);
  const end = check.date('lEnd');
  check.note('lEnd', termProblem(start, end));
  const amounts = {
    monthlyRent: check.amount('lRent'),
    serviceCharge: check.amount('lService'),
    deposit: check.amount('lDeposit'),
    advance: check.amount('lAdvance')
  };
  const dueDay = check.dueDay('lDue', 5);
  const sitting = $('#lSitting').checked;
  const openingAmount = sitting ? check.amount('lOpeningAmount') : 0;
  const openingDate = sitting ? check.date('lOpeningDate') : '';
  if (sitting && openingDate === '') check.note('lOpeningDate', PROBLEMS.required);
  if (!check.passed()) return;
  const opening = sitting ? { opening: openingBalance(textIn('lOpeningKind'), openingAmount, openingDate, textIn('lOpeningNote')) } : {};
  const moveIn = $('#lMoveIn').checked;
  const day = today();
  const lease = {
    id: uid('L'),
    agreementNo,
    tenantId: tenant.id,
    tenant: tenant.name,
    unit: code,
    ...unitLink(unit),
    start,
    end,
    ...amounts,
    dueDay,
    increment: textIn('lIncrement'),
    status: 'active',
    witness1: textIn('lW1'),
    witness2: textIn('lW2'),
    note: textIn('lNote'),
    ...opening
  };
  commit((doc) => {
    addRecord('leases', lease);
    const letUnit = lease.unitId ? unitById(lease.unitId) : unitByCode(code);
    if (letUnit) letUnit.status = 'occupied';
    if (moveIn) issueMoveInReceipt(doc, lease, { date: day, method: '', series: receiptSeries() });
  });
  if (lease.moveInReceipt) moveInReceipt(lease.id);
}

// A sitting tenant's balance brought forward, as the detail window names it.
function openingLine(lease) {
  const opening = openingOf(lease);
  if (!opening) return '';
  const amount = opening.amount / 100;
  const figure = amount < 0 ? html`${money(-amount)} (${tr('অগ্রিম', 'advance')})` : money(amount);
  return labelledLine(tr('আগের জের', 'Brought forward'), html`${figure} • ${dateText(opening.date)}${opening.note ? html` • ${opening.note}` : ''}`);
}

export function leaseDetail(id) {
  const lease = recordById('leases', id);
  if (!lease) return;
  const witnesses = lease.witness2 ? html`${lease.witness1} • ${lease.witness2}` : lease.witness1;
  modal(tr('চুক্তির বিস্তারিত', 'Agreement Details'), html`
    <div class="grid2"><div class="panel">
      <h3>${digitsText(lease.agreementNo)}</h3>
      ${labelledLine(tr('ভাড়াটিয়া', 'Tenant'), lease.tenant)}
      ${labelledLine(tr('ইউনিট', 'Unit'), digitsText(lease.unit))}
      ${labelledLine(tr('মেয়াদ', 'Term'), html`${dateText(lease.start)} → ${lease.end ? dateText(lease.end) : '—'}`)}
      ${moveOutLine(lease)}
      ${labelledLine(tr('মাসিক ভাড়া', 'Monthly rent'), money(lease.monthlyRent))}
      ${labelledLine(tr('সার্ভিস', 'Service'), money(lease.serviceCharge))}
    </div><div class="panel">
      ${labelledLine(tr('জামানত', 'Deposit'), money(lease.deposit))}
      ${labelledLine(tr('অগ্রিম', 'Advance'), money(lease.advance))}
      ${labelledLine(tr('ভাড়া দেওয়ার দিন', 'Due day'), digitsText(lease.dueDay))}
      ${labelledLine(tr('ভাড়া বৃদ্ধির নিয়ম', 'Increment'), increaseRuleText(lease))}
      ${labelledLine(tr('সাক্ষী', 'Witnesses'), witnesses)}
      ${labelledLine(tr('শর্ত/নোট', 'Terms / note'), lease.note ? lease.note : '—')}
      ${openingLine(lease)}
      ${rentChangeLines(lease)}
    </div></div>`,
  html`${historyButton('leases', lease.id)}${moveInReceiptButton(lease)}${statementButton('lease', lease.id)}${leaseEndButton(lease)}`, { refresh: () => leaseDetail(id) });
}

export const leasesWiring = {
  views: { leases },
  forms: { lease: formLease },
  actions: [
    ['data-viewlease', (button) => leaseDetail(button.dataset.viewlease)],
    ['fillLeaseAmounts', fillLeaseAmounts, 'change'],
    ['saveLease', saveLease]
  ]
};
