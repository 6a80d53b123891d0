// Rent collection and its receipts.
import { html } from '../logic/html.js';
import { printButton, receiptLine, twoCopies } from './parts/receipt-sheet.js';
import { paperHead } from './parts/paper-head.js';
import { currentLang, tr } from '../logic/language.js';
import { dateText, digitsText, money, monthName, numberText } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { monthKey, today } from '../logic/dates.js';
import { paymentTotal, proposedPayment } from '../logic/amounts.js';
import { accountMonth, accountOfPayment, proposedCollection, receiptFigures } from '../logic/ledger.js';
import { recordPayment } from '../logic/payments.js';
import { PAYMENT_METHODS, methodText } from '../logic/payment-methods.js';
import { storedReceiptFigures } from '../logic/receipt-figures.js';
import { currentAccounts } from '../store/accounts.js';
import { receiptNumber } from '../logic/receipt-serials.js';
import { amountInWords } from '../logic/number-words.js';
import { recordAmount } from '../logic/values.js';
import { inputAmount } from '../logic/money.js';
import { recordById, records } from '../store/document.js';
import { buildingOf, severalBuildings, shownNewestFirst } from '../store/building-choice.js';
import { PROBLEMS } from '../logic/checks.js';
import { $, dateIn, setInput, showMarkup, textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { modal } from '../ui/dialog.js';
import {
  addBtn, cancelAndSave, choiceCell, choiceOption, delBtn, field, head, table, textInputCell
} from '../ui/builders.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { receiptSeries } from '../ui/sync-runner.js';
import { commit } from '../ui/changes.js';
import { copiedTenantCell, leaseUnitLink, offeredLeaseOptions, pickedLease } from './parts/lease-choice.js';
import { receiptMessageButtons } from './parts/reminder-links.js';
import { historyButton } from './parts/record-history.js';

export function payments() {
  const page = listPage('payments', shownNewestFirst('payments'));
  const rows = page.rows.map((payment) => html`
    <tr>
      <td><b>${digitsText(receiptNumber(payment))}</b></td>
      <td>${monthName(payment.month)}</td>
      ${copiedTenantCell(payment)}
      <td>${dateText(payment.date)}</td>
      <td>${money(paymentTotal(payment))}</td>
      <td><b>${money(payment.paid)}</b></td>
      <td>${methodText(payment.method)}</td>
      <td><button class="ghost mini" data-receipt="${payment.id}">🧾 ${tr('রসিদ', 'Receipt')}</button> ${delBtn('payments', payment.id)}</td>
    </tr>`);
  return html`
    ${head(tr('ভাড়া আদায় ও রসিদ', 'Rent Collection & Receipts'),
      tr('মাসিক ভাড়া, সার্ভিস, ইউটিলিটি, অন্যান্য চার্জ ও রসিদ', 'Monthly rent, service, utility, other charges and receipts'),
      addBtn('payment', tr('ভাড়া গ্রহণ', 'Receive rent')))}
    ${pagedList(page, ['রসিদ নং, ভাড়াটিয়া বা ইউনিট', 'receipt no., tenant or unit'],
      table([tr('রসিদ', 'Receipt'), tr('মাস', 'Month'), tr('ভাড়াটিয়া', 'Tenant'), tr('তারিখ', 'Date'), tr('মোট বিল', 'Total bill'),
        tr('আদায়', 'Paid'), tr('পদ্ধতি', 'Method'), tr('কার্যক্রম', 'Action')], rows))}`;
}

// The balance a lease brings into a month: owed, or an advance in the tenant's favour.
export function balanceText(balance) {
  return balance < 0
    ? html`${tr('অগ্রিম জমা', 'Advance held')}: <b>${money(-balance)}</b>`
    : html`${tr('আগের বকেয়া', 'Previous balance')}: <b>${money(balance)}</b>`;
}

// Where each proposed figure comes from, so that the landlord can tell a bill's figure from the agreement's.
function sourcesText(proposed) {
  if (proposed.billed) return tr('এই মাসের বিল আগের রসিদে ধরা হয়েছে', 'this month was billed on an earlier receipt');
  const service = proposed.serviceFrom === 'bill'
    ? tr('সার্ভিস চার্জ এই মাসের বিল থেকে', "service charge from this month's bill")
    : tr('সার্ভিস চার্জ চুক্তি থেকে', 'service charge from the agreement');
  const utility = proposed.bills > 0
    ? tr(`ইউটিলিটি এই মাসের ${numberText(proposed.bills)}টি বিল থেকে`, `utility from ${proposed.bills} bill${proposed.bills > 1 ? 's' : ''} of this month`)
    : tr('এই মাসের কোনো ইউটিলিটি বিল নেই', 'no utility bill for this month');
  return `${tr('ভাড়া চুক্তি থেকে', 'rent from the agreement')}, ${service}, ${utility}`;
}

// The proposal of a lease without an account: the agreement's figures, nothing brought forward.
function agreementProposal(lease, month) {
  return { ...proposedPayment(lease, month, records('utilities')), previous: 0, billed: false, serviceFrom: 'lease', bills: 0 };
}

function fillPayment() {
  const lease = pickedLease('pLease');
  if (!lease) return;
  // A month still being typed proposes nothing until it reads as one.
  const month = dateIn('pMonth', 'month');
  if (month === null) return;
  const date = dateIn('pDate');
  const asOf = date ? date.slice(0, 7) : monthKey();
  const account = currentAccounts(accountMonth(month, monthKey())).get(lease.id);
  const proposed = account ? proposedCollection(account, month, asOf) : agreementProposal(lease, month);
  setInput('pRent', inputAmount(proposed.rent));
  setInput('pService', inputAmount(proposed.service));
  setInput('pUtility', inputAmount(proposed.utility));
  setInput('pPaid', inputAmount(proposed.paid));
  showMarkup($('#pPrevious'), html`${balanceText(proposed.previous)} • ${sourcesText(proposed)}`);
  proposalShown = amountsShown();
}

// The amounts the open form proposed last: while they stand untyped, another window's payment
// makes the form propose again from the account as it now is.
let proposalShown = null;
const amountsShown = () => ['pLease', 'pMonth', 'pRent', 'pService', 'pUtility', 'pPaid'].map((id) => $('#' + id)?.value ?? '').join('\u0000');

function proposeAgainIfUntyped() {
  if ($('#pLease') && proposalShown === amountsShown()) fillPayment();
}

export function formPayment() {
  modal(tr('ভাড়া গ্রহণ', 'Receive Rent'), html`
    <div class="formgrid">
      ${choiceCell('pLease', tr('চুক্তি/ভাড়াটিয়া', 'Agreement / Tenant'), offeredLeaseOptions(), 'span2', 'fillPayment')}
      <p class="formNote span3" id="pPrevious"></p>
      ${field('pMonth', tr('ভাড়ার মাস', 'Rent month'), monthKey(), 'month', html`data-action="fillPayment"`)}
      ${field('pDate', tr('পরিশোধের তারিখ', 'Payment date'), today(), 'date')}
      ${field('pRent', tr('ভাড়া', 'Rent'), 0, 'number')}
      ${field('pService', tr('সার্ভিস চার্জ', 'Service'), 0, 'number')}
      ${field('pUtility', tr('ইউটিলিটি', 'Utility'), 0, 'number')}
      ${field('pOther', tr('অন্যান্য চার্জ', 'Other'), 0, 'number')}
      ${field('pDiscount', tr('ছাড়', 'Discount'), 0, 'number')}
      ${field('pPaid', tr('আদায়', 'Paid'), 0, 'number')}
      ${choiceCell('pMethod', tr('পদ্ধতি', 'Method'), PAYMENT_METHODS.map((method) => choiceOption(method, methodText(method))))}
      ${textInputCell('pNote', tr('নোট', 'Note'), '', 'span2')}
    </div>`,
  cancelAndSave('savePayment', tr('সংরক্ষণ ও রসিদ', 'Save & receipt')));
  fillPayment();
}

function savePayment() {
  const check = formCheck();
  const lease = pickedLease('pLease');
  if (!lease) check.note('pLease', PROBLEMS.noLease);
  const amounts = {
    rent: check.amount('pRent'),
    service: check.amount('pService'),
    utility: check.amount('pUtility'),
    other: check.amount('pOther'),
    discount: check.amount('pDiscount'),
    paid: check.amount('pPaid')
  };
  // A receipt stands for money received: without it no receipt number is used.
  if (amounts.paid === 0) check.note('pPaid', PROBLEMS.paidMissing);
  const month = check.date('pMonth', 'month');
  const date = check.date('pDate');
  if (!check.passed()) return;
  const payment = {
    id: uid('RC'),
    tenantId: lease.tenantId,
    tenant: lease.tenant,
    unit: lease.unit,
    ...leaseUnitLink(lease),
    month,
    date,
    ...amounts,
    method: textIn('pMethod'),
    note: textIn('pNote')
  };
  commit((doc) => recordPayment(doc, payment, monthKey(), receiptSeries()));
  receipt(payment.id);
}

// What the receipt of a payment shows: the figures kept at its save; for a payment saved before
// receipts kept them, from the lease's account when the payment has one; a payment whose lease is
// gone shows the amounts written on it, with nothing brought forward.
function figuresOf(payment) {
  const kept = storedReceiptFigures(payment);
  if (kept) return kept;
  const account = accountOfPayment(currentAccounts(accountMonth(payment.month, monthKey())), payment);
  const figures = account ? receiptFigures(account, payment) : null;
  if (figures) return figures;
  const charges = {
    rent: recordAmount(payment.rent), service: recordAmount(payment.service), utility: recordAmount(payment.utility),
    other: recordAmount(payment.other), discount: recordAmount(payment.discount)
  };
  const billed = charges.rent + charges.service + charges.utility + charges.other - charges.discount;
  const received = recordAmount(payment.paid);
  return { previous: 0, charges, billed, payable: billed, received, remaining: billed - received };
}

function remainingText(remaining) {
  return remaining < 0 ? html`${money(-remaining)} (${tr('অগ্রিম', 'advance')})` : money(remaining);
}

// One half of the printed sheet: the tenant's copy or the landlord's counterfoil.
function receiptCopy(payment, figures, copyLabel) {
  const { charges } = figures;
  const serial = digitsText(receiptNumber(payment));
  const building = severalBuildings() ? buildingOf(payment) : '';
  return html`
    <section class="receiptCopy">
      <div class="receiptHead">
        ${paperHead(payment)}
        <div class="receiptTitle"><h3>${tr('ভাড়া রসিদ', 'RENT RECEIPT')}</h3><p class="copyLabel">${copyLabel}</p>
          <p>${tr('রসিদ নং', 'Receipt no.')} <b>${serial}</b></p><p>${tr('তারিখ', 'Date')}: ${dateText(payment.date)}</p></div>
      </div>
      <p class="receiptParty">${tr('ভাড়াটিয়া', 'Tenant')}: <b>${payment.tenant}</b>${building ? html` • ${tr('ভবন', 'Building')}: <b>${building}</b>` : ''} • ${tr('ইউনিট', 'Unit')}: <b>${digitsText(payment.unit)}</b> • ${tr('ভাড়ার মাস', 'Rent month')}: <b>${monthName(payment.month)}</b></p>
      <div class="receiptTables">
        <table><tbody>
          ${receiptLine(tr('বাড়ি ভাড়া', 'Rent'), money(charges.rent))}
          ${receiptLine(tr('সার্ভিস চার্জ', 'Service'), money(charges.service))}
          ${receiptLine(tr('ইউটিলিটি', 'Utility'), money(charges.utility))}
          ${receiptLine(tr('অন্যান্য', 'Other'), money(charges.other))}
          ${receiptLine(tr('ছাড়', 'Discount'), money(charges.discount))}
          ${receiptLine(tr('এই রসিদের বিল', 'Billed on this receipt'), html`<b>${money(figures.billed)}</b>`)}
        </tbody></table>
        <table><tbody>
          ${receiptLine(tr('আগের বকেয়া', 'Previous balance'), remainingText(figures.previous))}
          ${receiptLine(tr('মোট প্রদেয়', 'Total payable'), remainingText(figures.payable))}
          ${receiptLine(tr('আদায়', 'Received'), html`<b>${money(figures.received)}</b>`)}
          ${receiptLine(tr('অবশিষ্ট বকেয়া', 'Balance remaining'), html`<b>${remainingText(figures.remaining)}</b>`)}
          ${receiptLine(tr('পদ্ধতি', 'Method'), methodText(payment.method))}
          ${receiptLine(tr('নোট', 'Note'), payment.note, 'receiptNote')}
        </tbody></table>
      </div>
      <p class="inWords">${tr('কথায়', 'In words')}: <b>${amountInWords(figures.received, currentLang())}</b></p>
      <div class="signature">
        <div>${tr('ভাড়াটিয়ার স্বাক্ষর', 'Tenant Signature')}</div><div>${tr('বাড়িওয়ালা/ম্যানেজার', 'Owner / Manager')}</div>
      </div>
    </section>`;
}

export function receipt(id) {
  const payment = recordById('payments', id);
  if (!payment) return;
  const figures = figuresOf(payment);
  modal(tr('ভাড়া রসিদ', 'Rent Receipt'), twoCopies((label) => receiptCopy(payment, figures, label)),
  html`${historyButton('payments', payment.id)}${receiptMessageButtons(payment, receiptNumber(payment), figures)}${printButton()}`,
  { refresh: () => receipt(id) });
}

export const paymentsWiring = {
  views: { payments },
  forms: { payment: formPayment },
  actions: [
    ['data-receipt', (button) => receipt(button.dataset.receipt)],
    // Also while a date is typed, so that the form has its final shape before the landlord leaves the
    // field: a change on leaving it would move the buttons from under a click.
    ['fillPayment', fillPayment, 'change'],
    ['fillPayment', fillPayment, 'input'],
    ['savePayment', savePayment],
    ['printReceipt', () => window.print()]
  ],
  otherWindowChanges: [proposeAgainIfUntyped]
};
