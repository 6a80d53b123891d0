// The visitor register: who came to which tenant, entry and exit, and why.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText, digitsText } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { localTime, today } from '../logic/dates.js';
import { shownNewestFirst } from '../store/building-choice.js';
import { textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { addBtn, choiceCell, delBtn, field, head, orDash, table } from '../ui/builders.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { chosenLease, copiedTenantCell, leaseUnitLink, offeredLeaseOptions } from './parts/lease-choice.js';
import { keepRecord, recordForm } from './parts/record-form.js';

export function visitors() {
  const page = listPage('visitors', shownNewestFirst('visitors'));
  const rows = page.rows.map((entry) => html`
    <tr><td>${dateText(entry.date)}</td>${copiedTenantCell(entry)}
      <td>${entry.visitor}</td><td>${digitsText(entry.phone)}</td><td>${digitsText(entry.entry)}</td>
      <td>${entry.exit ? digitsText(entry.exit) : orDash(entry.exit)}</td><td>${entry.purpose}</td><td>${delBtn('visitors', entry.id)}</td>
    </tr>`);
  return html`
    ${head(tr('ভিজিটর ও নিরাপত্তা রেজিস্টার', 'Visitors & Security Register'),
      tr('কোন ভাড়াটিয়ার কাছে কে এসেছে, প্রবেশ/বাহির ও উদ্দেশ্য', 'Visitor, host tenant, entry/exit and purpose'),
      addBtn('visitor', tr('ভিজিটর এন্ট্রি', 'Visitor entry')))}
    ${pagedList(page, ['ভিজিটর, মোবাইল, ভাড়াটিয়া বা ইউনিট', 'visitor, phone, tenant or unit'],
      table([tr('তারিখ', 'Date'), tr('ভাড়াটিয়া/ইউনিট', 'Tenant/Unit'), tr('ভিজিটর', 'Visitor'), tr('মোবাইল', 'Phone'),
        tr('প্রবেশ', 'Entry'), tr('বাহির', 'Exit'), tr('উদ্দেশ্য', 'Purpose'), tr('কার্যক্রম', 'Action')], rows))}`;
}

export function formVisitor() {
  recordForm(tr('ভিজিটর এন্ট্রি', 'Visitor Entry'), [
    field('vsDate', tr('তারিখ', 'Date'), today(), 'date'),
    choiceCell('vsLease', tr('ভাড়াটিয়া/ইউনিট', 'Tenant / Unit'), offeredLeaseOptions()),
    field('vsName', tr('ভিজিটরের নাম', 'Visitor name'), ''),
    field('vsPhone', tr('মোবাইল', 'Phone'), ''),
    field('vsEntry', tr('প্রবেশ সময়', 'Entry time'), localTime(), 'time'),
    field('vsExit', tr('বাহির সময়', 'Exit time'), '', 'time'),
    field('vsPurpose', tr('উদ্দেশ্য', 'Purpose'), 'সাক্ষাৎ')
  ], 'saveVisitor');
}

function saveVisitor() {
  const lease = chosenLease('vsLease');
  if (!lease) return;
  const check = formCheck();
  const date = check.date('vsDate');
  if (!check.passed()) return;
  keepRecord('visitors', {
    id: uid('VS'), date, tenant: lease.tenant, unit: lease.unit, ...leaseUnitLink(lease), visitor: textIn('vsName'),
    phone: textIn('vsPhone'), entry: textIn('vsEntry'), exit: textIn('vsExit'), purpose: textIn('vsPurpose')
  });
}

export const visitorsWiring = {
  views: { visitors },
  forms: { visitor: formVisitor },
  actions: [['saveVisitor', saveVisitor]]
};
