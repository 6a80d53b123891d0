// The tenant information form for the police, filled from the tenant's record and printed alone on
// one A4 sheet, like the receipt.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { registrationSections } from '../../logic/tenant-registration.js';
import { leaseByTenant, settingsRecord, tenantById } from '../../store/document.js';
import { placeOf, unitOf } from '../../store/building-choice.js';
import { headingOf } from './paper-head.js';
import { pictureSource } from '../../store/pictures.js';
import { modal } from '../../ui/dialog.js';

function residenceOf(tenant) {
  const lease = leaseByTenant(tenant.id);
  if (!lease) return {};
  const unit = unitOf(lease);
  return { building: placeOf(lease), unit: lease.unit, floor: unit ? unit.floor : '', start: lease.start };
}

// An empty value keeps its line, to be written on by hand.
function formLine({ label, value, wide }) {
  return html`<div class="regLine${wide ? ' regWide' : ''}"><span class="regLabel">${label}:</span><span class="regValue">${value}</span></div>`;
}

// A picture of the record, or an empty frame (`blank` names what goes there).
function pictureOr(value, className, blank) {
  const source = value ? pictureSource(value) : '';
  return source ? html`<img class="${className}" src="${source}" alt="">` : html`<span class="${className} regBlank">${blank}</span>`;
}

export function tenantRegistration(id) {
  const tenant = tenantById(id);
  if (!tenant) return;
  // The landlord of the building the tenant lives in: its owner, phone and address, else the settings'.
  const lease = leaseByTenant(tenant.id);
  const landlord = lease ? { ...settingsRecord(), ...headingOf(lease) } : settingsRecord();
  const sections = registrationSections(tenant, residenceOf(tenant), landlord);
  modal(tr('ভাড়াটিয়া নিবন্ধন ফরম', 'Tenant Information Form'), html`
    <div class="regForm printable">
      <div class="regHead">
        <h2>${tr('ভাড়াটিয়া নিবন্ধন ফরম', 'Tenant Information Form')}</h2>
        ${pictureOr(tenant.photo, 'regPhoto', tr('ছবি', 'Photo'))}
      </div>
      ${sections.map((section) => html`
        <section class="regSection"><h4>${section.title}</h4><div class="regLines">${section.lines.map(formLine)}</div></section>`)}
      <div class="regSigns">
        <div>${pictureOr(tenant.signature, 'regSignature', '')}<span>${tr('ভাড়াটিয়ার স্বাক্ষর ও তারিখ', "Tenant's signature and date")}</span></div>
        <div><span class="regSignature regBlank"></span><span>${tr('বাড়িওয়ালার স্বাক্ষর ও তারিখ', "Landlord's signature and date")}</span></div>
      </div>
    </div>`,
  html`<button class="primary" id="printRegistration" data-action="printReceipt">🖨 ${tr('প্রিন্ট', 'Print')}</button>`,
  { refresh: () => tenantRegistration(id) });
}

// The button of the tenant's detail window.
export function registrationButton(id) {
  return html`<button class="ghost" id="tenantRegistration" data-registrationform="${id}">🪪 ${tr('নিবন্ধন ফরম', 'Police form')}</button>`;
}

export const tenantRegistrationWiring = {
  actions: [['data-registrationform', (button) => tenantRegistration(button.dataset.registrationform)]]
};
