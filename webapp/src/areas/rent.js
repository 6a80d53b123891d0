// Rent collection, utility bills and receipts.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { money } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { monthKey, today } from '../logic/dates.js';
import { billTotal, paymentTotal, proposedPayment } from '../logic/amounts.js';
import { addRecord, listedNewestFirst, recordById, records, settingsRecord } from '../store/document.js';
import { $, amountIn, setInput, textIn } from '../ui/dom.js';
import { onAction } from '../ui/actions.js';
import { modal } from '../ui/dialog.js';
import {
  addBtn, cancelAndSave, choiceCell, choiceOption, delBtn, field, head, notesCell, table, textInputCell
} from '../ui/builders.js';
import { registerForm, registerView } from '../ui/shell.js';
import { commit } from '../ui/changes.js';
import { copiedTenantCell, offeredLeaseOptions, pickedLease } from './lease-choice.js';

export function payments() {
  const rows = listedNewestFirst('payments').map((payment) => html`
    <tr>
      <td><b>${payment.id}</b></td>
      <td>${payment.month}</td>
      ${copiedTenantCell(payment)}
      <td>${payment.date}</td>
      <td>${money(paymentTotal(payment))}</td>
      <td><b>${money(payment.paid)}</b></td>
      <td>${payment.method}</td>
      <td><button class="ghost mini" data-receipt="${payment.id}">🧾 ${tr('রসিদ', 'Receipt')}</button> ${delBtn('payments', payment.id)}</td>
    </tr>`);
  return html`
    ${head(tr('ভাড়া আদায় ও রসিদ', 'Rent Collection & Receipts'),
      tr('মাসিক ভাড়া, সার্ভিস, ইউটিলিটি, অন্যান্য চার্জ ও রসিদ', 'Monthly rent, service, utility, other charges and receipts'),
      addBtn('payment', tr('ভাড়া গ্রহণ', 'Receive rent')))}
    ${table([tr('রসিদ', 'Receipt'), tr('মাস', 'Month'), tr('ভাড়াটিয়া', 'Tenant'), tr('তারিখ', 'Date'), tr('মোট বিল', 'Total bill'),
      tr('আদায়', 'Paid'), tr('পদ্ধতি', 'Method'), tr('কার্যক্রম', 'Action')], rows)}`;
}

const PAYMENT_METHODS = ['নগদ', 'বিকাশ', 'নগদ মোবাইল', 'ব্যাংক', 'কার্ড'];

function fillPayment() {
  const lease = pickedLease('pLease');
  if (!lease) return;
  const proposed = proposedPayment(lease, textIn('pMonth'), records('utilities'));
  setInput('pRent', proposed.rent);
  setInput('pService', proposed.service);
  setInput('pUtility', proposed.utility);
  setInput('pPaid', proposed.paid);
}

export function formPayment() {
  modal(tr('ভাড়া গ্রহণ', 'Receive Rent'), html`
    <div class="formgrid">
      ${choiceCell('pLease', tr('চুক্তি/ভাড়াটিয়া', 'Agreement / Tenant'), offeredLeaseOptions(), 'span2', 'fillPayment')}
      ${field('pMonth', tr('ভাড়ার মাস', 'Rent month'), monthKey(), 'month', html`data-action="fillPayment"`)}
      ${field('pDate', tr('পরিশোধের তারিখ', 'Payment date'), today(), 'date')}
      ${field('pRent', tr('ভাড়া', 'Rent'), 0, 'number')}
      ${field('pService', tr('সার্ভিস চার্জ', 'Service'), 0, 'number')}
      ${field('pUtility', tr('ইউটিলিটি', 'Utility'), 0, 'number')}
      ${field('pOther', tr('অন্যান্য চার্জ', 'Other'), 0, 'number')}
      ${field('pDiscount', tr('ছাড়', 'Discount'), 0, 'number')}
      ${field('pPaid', tr('আদায়', 'Paid'), 0, 'number')}
      ${choiceCell('pMethod', tr('পদ্ধতি', 'Method'), PAYMENT_METHODS.map((method) => choiceOption(method, method)))}
      ${textInputCell('pNote', tr('নোট', 'Note'), '', 'span2')}
    </div>`,
  cancelAndSave('savePayment', tr('সংরক্ষণ ও রসিদ', 'Save & receipt')));
  fillPayment();
}

function savePayment() {
  const lease = pickedLease('pLease');
  if (!lease) return;
  const method = $('#pMethod');
  const payment = {
    id: uid('RC'),
    tenantId: lease.tenantId,
    tenant: lease.tenant,
    unit: lease.unit,
    month: textIn('pMonth'),
    date: textIn('pDate'),
    rent: amountIn('pRent'),
    service: amountIn('pService'),
    utility: amountIn('pUtility'),
    other: amountIn('pOther'),
    discount: amountIn('pDiscount'),
    paid: amountIn('pPaid'),
    method: method.options[method.selectedIndex].text,
    note: textIn('pNote')
  };
  commit(() => addRecord('payments', payment));
  receipt(payment.id);
}

function receiptLine(label, value) {
  return html`<tr><th>${label}</th><td>${value}</td></tr>`;
}

export function receipt(id) {
  const payment = recordById('payments', id);
  if (!payment) return;
  const settings = settingsRecord();
  modal(tr('ভাড়া রসিদ', 'Rent Receipt'), html`
    <div class="receipt printable">
      <div class="receiptHead">
        <div><h2>${settings.name}</h2><p>${settings.address}</p><p>${settings.phone}</p></div>
        <div style="text-align:right"><h3>${tr('ভাড়া রসিদ', 'RENT RECEIPT')}</h3><p>${payment.id}</p><p>${payment.date}</p></div>
      </div>
      <table><tbody>
        ${receiptLine(tr('ভাড়াটিয়া', 'Tenant'), payment.tenant)}
        ${receiptLine(tr('ইউনিট', 'Unit'), payment.unit)}
        ${receiptLine(tr('ভাড়ার মাস', 'Rent month'), payment.month)}
        ${receiptLine(tr('বাড়ি ভাড়া', 'Rent'), money(payment.rent))}
        ${receiptLine(tr('সার্ভিস চার্জ', 'Service'), money(payment.service))}
        ${receiptLine(tr('ইউটিলিটি', 'Utility'), money(payment.utility))}
        ${receiptLine(tr('অন্যান্য', 'Other'), money(payment.other))}
        ${receiptLine(tr('ছাড়', 'Discount'), money(payment.discount))}
        ${receiptLine(tr('মোট বিল', 'Total bill'), html`<b>${money(paymentTotal(payment))}</b>`)}
        ${receiptLine(tr('আদায়', 'Paid'), html`<b>${money(payment.paid)}</b>`)}
        ${receiptLine(tr('পদ্ধতি', 'Method'), payment.method)}
      </tbody></table>
      <div class="signature">
        <div>${tr('ভাড়াটিয়ার স্বাক্ষর', 'Tenant Signature')}</div><div>${tr('বাড়িওয়ালা/ম্যানেজার', 'Owner / Manager')}</div>
      </div>
    </div>`,
  html`<button class="primary" id="printReceipt" data-action="printReceipt">🖨 ${tr('প্রিন্ট', 'Print')}</button>`,
  { refresh: () => receipt(id) });
}

export function utilities() {
  const rows = listedNewestFirst('utilities').map((bill) => html`
    <tr>
      <td>${bill.month}</td>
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
    ${table([tr('মাস', 'Month'), tr('ভাড়াটিয়া', 'Tenant'), tr('বিদ্যুৎ', 'Electric'), tr('গ্যাস', 'Gas'), tr('পানি', 'Water'),
      tr('সার্ভিস', 'Service'), tr('অন্যান্য', 'Other'), tr('মোট', 'Total'), tr('কার্যক্রম', 'Action')], rows)}`;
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
  const lease = pickedLease('ubLease');
  if (!lease) return;
  const bill = {
    id: uid('UB'),
    tenantId: lease.tenantId,
    tenant: lease.tenant,
    unit: lease.unit,
    month: textIn('ubMonth'),
    electric: amountIn('ubElectric'),
    gas: amountIn('ubGas'),
    water: amountIn('ubWater'),
    service: amountIn('ubService'),
    other: amountIn('ubOther'),
    note: textIn('ubNote')
  };
  commit(() => addRecord('utilities', bill));
}

registerView('payments', payments);
registerView('utilities', utilities);
registerForm('payment', formPayment);
registerForm('utility', formUtility);
onAction('data-receipt', (button) => receipt(button.dataset.receipt));
onAction('fillPayment', fillPayment, 'change');
onAction('fillUtility', fillUtility, 'change');
onAction('savePayment', savePayment);
onAction('saveUtility', saveUtility);
onAction('printReceipt', () => window.print());
