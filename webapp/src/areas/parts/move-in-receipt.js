// The receipt of the deposit and advance received when a tenant moves in: two copies like a rent
// receipt (the tenant's and the counterfoil), printed alone on white.
import { html } from '../../logic/html.js';
import { printButton, receiptLine, twoCopies } from './receipt-sheet.js';
import { paperHead } from './paper-head.js';
import { currentLang, tr } from '../../logic/language.js';
import { dateText, digitsText, money } from '../../logic/format.js';
import { amountInWords } from '../../logic/number-words.js';
import { moveInReceiptOf } from '../../logic/move-in.js';
import { receiptNumber } from '../../logic/receipt-serials.js';
import { recordById } from '../../store/document.js';
import { buildingOf, severalBuildings } from '../../store/building-choice.js';
import { modal } from '../../ui/dialog.js';

function receiptCopy(lease, receipt, copyLabel) {
  const building = severalBuildings() ? buildingOf(lease) : '';
  return html`
    <section class="receiptCopy">
      <div class="receiptHead">
        ${paperHead(lease)}
        <div class="receiptTitle"><h3>${tr('জামানত ও অগ্রিম রসিদ', 'DEPOSIT & ADVANCE RECEIPT')}</h3><p class="copyLabel">${copyLabel}</p>
          <p>${tr('রসিদ নং', 'Receipt no.')} <b>${digitsText(receiptNumber(receipt))}</b></p><p>${tr('তারিখ', 'Date')}: ${dateText(receipt.date)}</p></div>
      </div>
      <p class="receiptParty">${tr('ভাড়াটিয়া', 'Tenant')}: <b>${lease.tenant}</b>${building ? html` • ${tr('ভবন', 'Building')}: <b>${building}</b>` : ''} • ${tr('ইউনিট', 'Unit')}: <b>${lease.unit}</b> • ${tr('চুক্তি', 'Agreement')}: <b>${digitsText(lease.agreementNo)}</b></p>
      <div class="receiptTables">
        <table><tbody>
          ${receiptLine(tr('জামানত', 'Deposit'), money(receipt.deposit))}
          ${receiptLine(tr('অগ্রিম', 'Advance'), money(receipt.advance))}
          ${receiptLine(tr('মোট গ্রহণ', 'Total received'), html`<b>${money(receipt.total)}</b>`)}
          ${receiptLine(tr('পদ্ধতি', 'Method'), receipt.method)}
        </tbody></table>
      </div>
      <p class="inWords">${tr('কথায়', 'In words')}: <b>${amountInWords(receipt.total, currentLang())}</b></p>
      <p class="formNote">${tr('চুক্তি শেষে নিষ্পত্তির সময় এই টাকা সমন্বয় করা হবে।', 'This money is held and settled when the agreement ends.')}</p>
      <div class="signature">
        <div>${tr('ভাড়াটিয়ার স্বাক্ষর', 'Tenant Signature')}</div><div>${tr('বাড়িওয়ালা/ম্যানেজার', 'Owner / Manager')}</div>
      </div>
    </section>`;
}

export function moveInReceipt(id) {
  const lease = recordById('leases', id);
  const receipt = lease ? moveInReceiptOf(lease) : null;
  if (!receipt) return;
  modal(tr('জামানত ও অগ্রিম রসিদ', 'Deposit & Advance Receipt'), twoCopies((label) => receiptCopy(lease, receipt, label)), printButton(),
  { refresh: () => moveInReceipt(id) });
}

// The lease detail window's button, when the lease has such a receipt.
export function moveInReceiptButton(lease) {
  return moveInReceiptOf(lease)
    ? html`<button class="ghost" id="moveInReceipt" data-moveinreceipt="${lease.id}">🧾 ${tr('জামানত রসিদ', 'Deposit receipt')}</button>`
    : '';
}

export const moveInReceiptWiring = {
  actions: [['data-moveinreceipt', (button) => moveInReceipt(button.dataset.moveinreceipt)]]
};
