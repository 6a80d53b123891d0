// The dashboard's list of what two windows or devices broke together (logic/record-rules.js): each
// in the page's language, with the records concerned to open. Nothing when all is well.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { digitsText } from '../../logic/format.js';
import { receiptNumber } from '../../logic/receipt-serials.js';
import { recordConflicts } from '../../logic/record-rules.js';
import { currentDoc, recordById } from '../../store/document.js';

// A button that opens a lease's, a payment's or a unit's window; none for a record that is gone.
function openButton(collection, id) {
  const record = recordById(collection, id);
  if (!record) return '';
  if (collection === 'leases') {
    return html`<button class="ghost mini" data-viewlease="${id}">${tr('চুক্তি', 'Agreement')} ${digitsText(record.agreementNo || id)}</button>`;
  }
  if (collection === 'payments') {
    return html`<button class="ghost mini" data-receipt="${id}">${tr('রসিদ', 'Receipt')} ${digitsText(receiptNumber(record))}</button>`;
  }
  if (collection === 'units') {
    return html`<button class="ghost mini" data-editunit="${id}">${tr('ইউনিট', 'Unit')} ${digitsText(record.unit || id)}</button>`;
  }
  return '';
}

function conflictLine(conflict) {
  const buttons = [
    ...conflict.ids.map((id) => openButton(conflict.collection, id)),
    ...(conflict.leaseIds || []).map((id) => openButton('leases', id))
  ];
  return html`
    <li class="conflictLine"><p>${tr(conflict.text[0], conflict.text[1])}</p>
      <div class="rowActions">${buttons}</div></li>`;
}

export function conflictsPanel() {
  const conflicts = recordConflicts(currentDoc());
  if (!conflicts.length) return '';
  return html`
    <section class="panel attention" id="conflictsPanel" aria-labelledby="conflictsTitle">
      <h3 id="conflictsTitle">⚠ ${tr('আপনার সিদ্ধান্ত দরকার', 'Needs your attention')}</h3>
      <p class="formNote">${tr('দুটি উইন্ডো বা ডিভাইসের পরিবর্তন একসাথে মিলে নিচের তথ্যগুলো পরস্পরবিরোধী হয়েছে। তথ্যটি খুলে ঠিক করুন।',
        'Changes from two windows or devices together left these records at odds. Open them and put them right.')}</p>
      <ul class="conflictList">${conflicts.map(conflictLine)}</ul>
    </section>`;
}
