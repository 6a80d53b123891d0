// Rent increases on a lease's anniversary: the dashboard's list of those due, confirming or skipping
// one, and the history in the lease's detail window.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { digitsText, money, monthName } from '../../logic/format.js';
import { monthKey, today } from '../../logic/dates.js';
import { increaseDue, parseIncrement } from '../../logic/rent-increase.js';
import { confirmIncrease, skipIncrease } from '../../logic/lease-life.js';
import { recordById } from '../../store/document.js';
import { currentIncreases } from '../../store/accounts.js';
import { listPage, pagedOnly } from '../../ui/list-controls.js';
import { formCheck } from '../../ui/form-check.js';
import { closeModal, modal } from '../../ui/dialog.js';
import { cancelAndSave, field, labelledLine } from '../../ui/builders.js';
import { commit } from '../../ui/changes.js';

function proposalLine(due) {
  const { lease } = due;
  return html`
    <div class="rowline">
      <div><b>${lease.tenant} • ${digitsText(lease.unit)}</b>
        <small>${money(due.rent)} → ${money(due.proposed)} • ${tr(`${monthName(due.from)} থেকে`, `from ${monthName(due.from)}`)} • ${lease.increment}</small></div>
      <div class="guest-actions">
        <button class="primary mini" data-raiserent="${lease.id}">${tr('নিশ্চিত', 'Confirm')}</button>
        <button class="ghost mini" data-skipraise="${lease.id}">${tr('এবার নয়', 'Not this time')}</button>
      </div>
    </div>`;
}

// The dashboard's panel, a page at a time; nothing when no increase is due.
export function increasesPanel() {
  const due = currentIncreases(monthKey());
  if (!due.length) return '';
  const page = listPage('increases', due);
  return html`<div class="panel" id="rentIncreases"><h3>${tr('ভাড়া বৃদ্ধির সময় হয়েছে', 'Rent increases due')}</h3>
    ${pagedOnly(page, page.rows.map(proposalLine))}</div>`;
}

function dueFor(id) {
  const lease = recordById('leases', id);
  return lease ? increaseDue(lease, monthKey()) : null;
}

export function formRaiseRent(id) {
  const due = dueFor(id);
  if (!due) return;
  modal(tr('ভাড়া বৃদ্ধি', 'Rent Increase'), html`
    <p class="formNote">${digitsText(due.lease.agreementNo)} • ${due.lease.tenant} • ${digitsText(due.lease.unit)} • ${due.lease.increment}</p>
    <div class="formgrid">
      ${field('riFrom', tr('যে মাস থেকে', 'From month'), due.from, 'month', html`readonly`)}
      ${field('riOld', tr('বর্তমান ভাড়া', 'Current rent'), due.rent, 'number', html`readonly`)}
      ${field('riRent', tr('নতুন ভাড়া', 'New rent'), due.proposed, 'number')}
    </div>`,
  cancelAndSave('saveRaise', tr('নিশ্চিত করুন', 'Confirm'), id));
}

function saveRaise(button) {
  const due = dueFor(button.dataset.record);
  if (!due) {
    closeModal();
    return;
  }
  const check = formCheck();
  const rent = check.amount('riRent');
  if (!check.passed()) return;
  const { id } = due.lease;
  const change = { from: due.from, rent, rule: due.lease.increment, day: today() };
  commit(() => {
    const lease = recordById('leases', id);
    if (lease) confirmIncrease(lease, change);
  });
}

function skipRaise(id) {
  const due = dueFor(id);
  if (!due || !confirm(tr('এবারের ভাড়া বৃদ্ধি বাদ দেবেন?', 'Leave the rent as it is this time?'))) return;
  const change = { from: due.from, day: today() };
  commit(() => {
    const lease = recordById('leases', id);
    if (lease) skipIncrease(lease, change);
  });
}

// The lease's increase rule as written, with a note when it cannot be read: then no increase is
// ever proposed for it, and the landlord should know why.
export function increaseRuleText(lease) {
  const rule = typeof lease.increment === 'string' ? lease.increment.trim() : '';
  if (rule === '' || parseIncrement(rule)) return lease.increment;
  return html`${lease.increment} <span class="badge warn" id="ruleUnread">${tr('নিয়মটি বোঝা যায়নি, ভাড়া বৃদ্ধির প্রস্তাব আসবে না', 'Rule not understood, no increase will be proposed')}</span>`;
}

// The lease's rent changes, oldest first, for its detail window.
export function rentChangeLines(lease) {
  const changes = Array.isArray(lease.rentChanges) ? lease.rentChanges.filter((change) => change && change.from) : [];
  if (!changes.length) return '';
  return html`
    <h4>${tr('ভাড়ার পরিবর্তন', 'Rent changes')}</h4>
    ${changes.map((change) => labelledLine(monthName(change.from), change.skipped
      ? tr('এবার বাড়ানো হয়নি', 'not raised this time')
      : html`${money(change.previous)} → ${money(change.rent)}${change.rule ? html` (${change.rule})` : ''}`))}`;
}

export const rentIncreaseWiring = {
  actions: [
    ['data-raiserent', (button) => formRaiseRent(button.dataset.raiserent)],
    ['data-skipraise', (button) => skipRaise(button.dataset.skipraise)],
    ['saveRaise', saveRaise]
  ]
};
