// What every receipt sheet shares: its label-and-value lines, and the tenant's copy and the
// landlord's counterfoil on one page with a cut line between them, printed alone on white.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';

export function receiptLine(label, value, className) {
  return html`<tr><th>${label}</th><td${className ? html` class="${className}"` : ''}>${value}</td></tr>`;
}

// `copy(label)` draws one copy under the label it is given.
export function twoCopies(copy) {
  return html`
    <div class="receipt printable">
      ${copy(tr('ভাড়াটিয়ার কপি', "Tenant's copy"))}
      <div class="cutLine" aria-hidden="true">✂</div>
      ${copy(tr('মুড়ি (বাড়িওয়ালার কপি)', "Counterfoil (landlord's copy)"))}
    </div>`;
}

export function printButton() {
  return html`<button class="primary" id="printReceipt" data-action="printReceipt">🖨 ${tr('প্রিন্ট', 'Print')}</button>`;
}
