// The head of every paper that a building's tenant holds (receipts, statements, the settlement
// sheet): the building's own name, address, owner and phone, the business's name beside them.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { digitsText } from '../../logic/format.js';
import { paperHeading } from '../../logic/properties.js';
import { settingsRecord } from '../../store/document.js';
import { propertyOf } from '../../store/building-choice.js';

// The heading's figures for a record (a lease, payment or bill) by the building of its unit.
export function headingOf(record) {
  return paperHeading(settingsRecord(), record ? propertyOf(record) : null);
}

export function paperHead(record) {
  const head = headingOf(record);
  return html`<div><h2>${head.name}</h2>${head.business ? html`<p class="business">${head.business}</p>` : ''}<p>${head.address}</p><p>${tr('মালিক', 'Owner')}: ${head.owner} • ${digitsText(head.phone)}</p></div>`;
}
