// The dashboard's notice of leases without a readable start date, a page at a time.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { digitsText } from '../../logic/format.js';
import { leasesWithoutStart } from '../../logic/lease-start.js';
import { shownRecords } from '../../store/building-choice.js';
import { listPage, pagedOnly } from '../../ui/list-controls.js';

function missingLine(lease) {
  return html`
    <div class="rowline">
      <div><b>${lease.tenant} • ${lease.unit}</b><small>${digitsText(lease.agreementNo)}</small></div>
      <button class="ghost mini" data-viewlease="${lease.id}">${tr('দেখুন', 'View')}</button>
    </div>`;
}

// Nothing when every shown lease has its start date.
export function startMissingPanel() {
  const missing = leasesWithoutStart(shownRecords('leases'));
  if (!missing.length) return '';
  const page = listPage('startMissing', missing);
  return html`<div class="panel" id="startMissing"><h3>${tr('শুরুর তারিখ নেই', 'Start date missing')}</h3>
    <p class="formNote">${tr('ভাড়ার হিসাব চুক্তি শুরুর মাস থেকে গোনা হয়; এই চুক্তিগুলোর শুরুর তারিখ নেই।',
      'The rent account counts from the month an agreement starts; these agreements have no start date.')}</p>
    ${pagedOnly(page, page.rows.map(missingLine))}</div>`;
}
