// Ending a lease: the move-out, the final charges and the settlement of deposit and advance against
// the balance, and the settlement sheet that prints alone on white.
import { html } from '../../logic/html.js';
import { paperHead } from './paper-head.js';
import { currentLang, tr } from '../../logic/language.js';
import { dateText, digitsText, money, monthName } from '../../logic/format.js';
import { monthKey, today } from '../../logic/dates.js';
import { amountOf, amountProblem, moveOutProblem } from '../../logic/checks.js';
import { endLease, settlementFor } from '../../logic/lease-life.js';
import { amountInWords } from '../../logic/number-words.js';
import { recordAmount } from '../../logic/values.js';
import { currentDoc, recordById } from '../../store/document.js';
import { buildingOf, severalBuildings } from '../../store/building-choice.js';
import { moveInReceiptOf } from '../../logic/move-in.js';
import { receiptNumber } from '../../logic/receipt-serials.js';
import { $, dateIn, showMarkup, textIn } from '../../ui/dom.js';
import { formCheck } from '../../ui/form-check.js';
import { modal } from '../../ui/dialog.js';
import { cancelAndSave, field, labelledLine, textInputCell } from '../../ui/builders.js';
import { commit } from '../../ui/changes.js';

// The detail window's button: end an active lease, or show an ended one's settlement.
export function leaseEndButton(lease) {
  if (lease.status === 'active') {
    return html`<button class="danger" id="endLease" data-endlease="${lease.id}">${tr('চুক্তি শেষ করুন', 'End agreement')}</button>`;
  }
  return lease.settlement
    ? html`<button class="ghost" id="settlementSheet" data-settlement="${lease.id}">🧾 ${tr('নিষ্পত্তি পত্র', 'Settlement sheet')}</button>`
    : '';
}

export function moveOutLine(lease) {
  return lease.moveOut ? labelledLine(tr('বাসা ছাড়ার তারিখ', 'Moved out'), dateText(lease.moveOut)) : '';
}

// An amount owed, or an advance in the tenant's favour when below zero.
function owedText(owed) {
  return owed < 0 ? html`${money(-owed)} (${tr('অগ্রিম', 'advance')})` : money(owed);
}

// What is still unpaid (a balance brought forward, then the months [{ month, amount }]) as the sheet names it.
function unpaidText(unpaid, forward) {
  const months = unpaid.map((entry, i) => html`${i || forward > 0 ? ', ' : ''}${monthName(entry.month)} (${money(entry.amount)})`);
  return html`${forward > 0 ? html`${tr('আগের জের', 'Brought forward')} (${money(forward)})` : ''}${months}`;
}

// A stored settlement's unpaid months; a settlement made before they were kept has none.
function storedUnpaid(stored) {
  return Array.isArray(stored.unpaidMonths)
    ? stored.unpaidMonths.filter((entry) => entry && typeof entry.month === 'string').map((entry) => ({ month: entry.month, amount: recordAmount(entry.amount) }))
    : [];
}

// The receipt the deposit and advance were taken with, which the settlement gives account of.
function moveInSerial(lease) {
  const receipt = moveInReceiptOf(lease);
  return receipt ? receiptNumber(receipt) : null;
}

function figureRows(figures) {
  const line = (label, value) => html`<tr><th>${label}</th><td>${value}</td></tr>`;
  return html`
    ${line(tr('চূড়ান্ত চার্জ', 'Final charges'), money(figures.finalCharges))}
    ${line(tr('মোট বকেয়া (চূড়ান্ত চার্জসহ)', 'Balance owed (final charges included)'), html`<b>${owedText(figures.owed)}</b>`)}
    ${figures.unpaid.length || figures.forward > 0 ? line(tr('বাকি মাস', 'Months unpaid'), unpaidText(figures.unpaid, figures.forward)) : ''}
    ${line(tr('জামানত', 'Deposit held'), html`${money(figures.deposit)}${figures.receiptNo ? html` (${tr('রসিদ নং', 'receipt no.')} ${digitsText(figures.receiptNo)})` : ''}`)}
    ${line(tr('অগ্রিম', 'Advance held'), money(figures.advance))}
    ${figures.due > 0
      ? line(tr('ভাড়াটিয়ার কাছে এখনও পাওনা', 'Still due from the tenant'), html`<b>${money(figures.due)}</b>`)
      : line(tr('ভাড়াটিয়াকে ফেরত', 'Refund to the tenant'), html`<b>${money(figures.refund)}</b>`)}`;
}

// The figures the form would settle with, drawn under it while the landlord types.
function fillSettlement() {
  const lease = recordById('leases', $('#saveEndLease').dataset.record);
  const moveOut = dateIn('eMoveOut');
  const finalText = textIn('eFinal');
  if (!lease || moveOut === null || moveOutProblem(lease.start, moveOut) || amountProblem(finalText)) {
    showMarkup($('#eSummary'), '');
    return;
  }
  const figures = settlementFor(currentDoc(), lease, { moveOut, finalCharges: amountOf(finalText) }, monthKey());
  showMarkup($('#eSummary'), html`<table class="settlementTable"><tbody>${figureRows({ ...figures, unpaid: figures.unpaidMonths, forward: figures.broughtForward || 0, receiptNo: moveInSerial(lease) })}</tbody></table>`);
}

export function formEndLease(id) {
  const lease = recordById('leases', id);
  if (!lease || lease.status !== 'active') return;
  modal(tr('চুক্তি শেষ', 'End Agreement'), html`
    <p class="formNote">${digitsText(lease.agreementNo)} • ${lease.tenant} • ${digitsText(lease.unit)} • ${tr('জামানত', 'Deposit')} ${money(lease.deposit)} • ${tr('অগ্রিম', 'Advance')} ${money(lease.advance)}</p>
    <div class="formgrid">
      ${field('eMoveOut', tr('বাসা ছাড়ার তারিখ', 'Move-out date'), today(), 'date', html`data-action="fillSettlement"`)}
      ${field('eFinal', tr('চূড়ান্ত চার্জ (যেমন শেষ মিটার বিল)', 'Final charges (such as the last meter bill)'), 0, 'number', html`data-action="fillSettlement"`)}
      ${textInputCell('eFinalNote', tr('চার্জের বিবরণ', 'What the charges are for'), '')}
      <div class="span3" id="eSummary"></div>
    </div>`,
  cancelAndSave('saveEndLease', tr('চুক্তি শেষ ও নিষ্পত্তি', 'End and settle'), lease.id));
  fillSettlement();
}

function saveEndLease(button) {
  const lease = recordById('leases', button.dataset.record);
  if (!lease || lease.status !== 'active') return;
  const check = formCheck();
  const moveOut = check.date('eMoveOut');
  check.note('eMoveOut', moveOutProblem(lease.start, moveOut));
  const finalCharges = check.amount('eFinal');
  if (!check.passed()) return;
  const settlement = settlementFor(currentDoc(), lease, { moveOut, finalCharges, finalNote: textIn('eFinalNote') }, monthKey());
  const day = today();
  commit((doc) => {
    const ending = recordById('leases', lease.id);
    if (ending && ending.status === 'active') endLease(doc, ending, settlement, day);
  });
  settlementSheet(lease.id);
}

export function settlementSheet(id) {
  const lease = recordById('leases', id);
  if (!lease || !lease.settlement) return;
  const stored = lease.settlement;
  const figures = {
    finalCharges: recordAmount(stored.finalCharges), owed: recordAmount(stored.owed), deposit: recordAmount(stored.deposit),
    advance: recordAmount(stored.advance), refund: recordAmount(stored.refund), due: recordAmount(stored.due),
    unpaid: storedUnpaid(stored), forward: recordAmount(stored.broughtForward), receiptNo: moveInSerial(lease)
  };
  const building = severalBuildings() ? buildingOf(lease) : '';
  const closing = figures.due > 0 ? figures.due : figures.refund;
  modal(tr('নিষ্পত্তি পত্র', 'Settlement Sheet'), html`
    <div class="statement settlement printable">
      <div class="receiptHead">
        ${paperHead(lease)}
        <div class="receiptTitle"><h3>${tr('চুক্তি নিষ্পত্তি পত্র', 'SETTLEMENT SHEET')}</h3><p>${tr('তারিখ', 'Date')}: ${dateText(stored.date)}</p></div>
      </div>
      <p class="receiptParty">${tr('ভাড়াটিয়া', 'Tenant')}: <b>${lease.tenant}</b>${building ? html` • ${tr('ভবন', 'Building')}: <b>${building}</b>` : ''} • ${tr('ইউনিট', 'Unit')}: <b>${digitsText(lease.unit)}</b></p>
      <p class="receiptParty">${tr('চুক্তি', 'Agreement')}: <b>${digitsText(lease.agreementNo)}</b> • ${tr('মেয়াদ', 'Term')}: ${dateText(lease.start)} → ${lease.end ? dateText(lease.end) : '—'} • ${tr('বাসা ছাড়ার তারিখ', 'Moved out')}: <b>${dateText(lease.moveOut)}</b></p>
      <table><tbody>${figureRows(figures)}</tbody></table>
      ${stored.finalNote ? html`<p class="inWords">${tr('চার্জের বিবরণ', 'Final charges for')}: ${stored.finalNote}</p>` : ''}
      <p class="inWords">${tr('কথায়', 'In words')}: <b>${amountInWords(closing, currentLang())}</b></p>
      <div class="signature">
        <div>${tr('ভাড়াটিয়ার স্বাক্ষর', 'Tenant Signature')}</div><div>${tr('বাড়িওয়ালা/ম্যানেজার', 'Owner / Manager')}</div>
      </div>
    </div>`,
  html`<button class="primary" id="printSettlement" data-action="printReceipt">🖨 ${tr('প্রিন্ট', 'Print')}</button>`,
  { refresh: () => settlementSheet(id) });
}

export const leaseEndWiring = {
  actions: [
    ['data-endlease', (button) => formEndLease(button.dataset.endlease)],
    ['data-settlement', (button) => settlementSheet(button.dataset.settlement)],
    // Also while a date is typed, so that the form has its final shape before the landlord leaves the
    // field: a change on leaving it would move the buttons from under a click.
    ['fillSettlement', fillSettlement, 'change'],
    ['fillSettlement', fillSettlement, 'input'],
    ['saveEndLease', saveEndLease]
  ]
};
