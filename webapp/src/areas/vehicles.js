// The tenants' vehicles and their parking slots.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { digitsText } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { shownRecords } from '../store/building-choice.js';
import { textIn } from '../ui/dom.js';
import { addBtn, choiceCell, delBtn, field, head, notesCell, table } from '../ui/builders.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { chosenLease, copiedTenantCell, leaseUnitLink, offeredLeaseOptions } from './parts/lease-choice.js';
import { keepRecord, recordForm } from './parts/record-form.js';

export function vehicles() {
  const page = listPage('vehicles', shownRecords('vehicles'));
  const rows = page.rows.map((v) => html`
    <tr>${copiedTenantCell(v)}
      <td>${v.vehicleType}</td><td><b>${v.vehicleNo}</b></td><td>${v.driver}</td>
      <td>${digitsText(v.phone)}</td><td>${v.slot}</td><td>${delBtn('vehicles', v.id)}</td>
    </tr>`);
  return html`
    ${head(tr('গাড়ি ও পার্কিং', 'Vehicles & Parking'),
      tr('ভাড়াটিয়ার গাড়ি, নম্বর, ড্রাইভার ও পার্কিং স্লট', 'Tenant vehicles, registration, driver and parking slot'),
      addBtn('vehicle', tr('গাড়ি যোগ করুন', 'Add vehicle')))}
    ${pagedList(page, ['গাড়ি নম্বর, ভাড়াটিয়া, ড্রাইভার বা মোবাইল', 'vehicle no., tenant, driver or phone'],
      table([tr('ভাড়াটিয়া', 'Tenant'), tr('ধরন', 'Type'), tr('গাড়ি নম্বর', 'Vehicle no.'), tr('ড্রাইভার', 'Driver'),
        tr('মোবাইল', 'Phone'), tr('স্লট', 'Slot'), tr('কার্যক্রম', 'Action')], rows))}`;
}

export function formVehicle() {
  recordForm(tr('গাড়ি/পার্কিং যোগ', 'Add Vehicle / Parking'), [
    choiceCell('vLease', tr('ভাড়াটিয়া', 'Tenant'), offeredLeaseOptions(), 'span2'),
    field('vType', tr('গাড়ির ধরন', 'Vehicle type'), 'মোটরসাইকেল'),
    field('vNo', tr('গাড়ি নম্বর', 'Vehicle no.'), ''),
    field('vDriver', tr('ড্রাইভার', 'Driver'), ''),
    field('vPhone', tr('মোবাইল', 'Phone'), ''),
    field('vSlot', tr('পার্কিং স্লট', 'Parking slot'), ''),
    notesCell('vNote', tr('নোট', 'Note'))
  ], 'saveVehicle');
}

function saveVehicle() {
  const lease = chosenLease('vLease');
  if (!lease) return;
  keepRecord('vehicles', {
    id: uid('V'), tenantId: lease.tenantId, tenant: lease.tenant, unit: lease.unit, ...leaseUnitLink(lease),
    vehicleType: textIn('vType'), vehicleNo: textIn('vNo'), driver: textIn('vDriver'),
    phone: textIn('vPhone'), slot: textIn('vSlot'), note: textIn('vNote')
  });
}

export const vehiclesWiring = {
  views: { vehicles },
  forms: { vehicle: formVehicle },
  actions: [['saveVehicle', saveVehicle]]
};
