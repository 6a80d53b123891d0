// Parking, maintenance jobs and the visitor register.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText, digitsText, money } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { localTime, today } from '../logic/dates.js';
import { recordById, records } from '../store/document.js';
import { shownNewestFirst, shownRecords } from '../store/building-choice.js';
import { PROBLEMS } from '../logic/checks.js';
import { textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { onAction } from '../ui/actions.js';
import { addBtn, badge, choiceCell, delBtn, field, head, notesCell, orDash, table } from '../ui/builders.js';
import { registerForm, registerView } from '../ui/shell.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { commit } from '../ui/changes.js';
import { copiedTenantCell, leaseUnitLink, offeredLeaseOptions, pickedLease } from './parts/lease-choice.js';
import { pickedUnit, unitLink, unitOptions } from './parts/unit-choice.js';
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

// The records of a tenancy name an active lease; without one the form says so and stores nothing.
function chosenLease(id) {
  const check = formCheck();
  const lease = pickedLease(id);
  if (!lease) check.note(id, PROBLEMS.noLease);
  return check.passed() ? lease : null;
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

export function maintenance() {
  const page = listPage('maintenance', shownNewestFirst('maintenance'));
  const rows = page.rows.map((job) => html`
    <tr>
      <td>${dateText(job.date)}</td><td><b>${digitsText(job.unit)}</b></td><td>${job.category}</td><td>${job.issue}</td>
      <td>${money(job.cost)}</td><td>${job.assigned}</td><td>${badge(job.status)}</td>
      <td><button class="ghost mini" data-maint="${job.id}">${tr('অবস্থা বদল', 'Toggle')}</button> ${delBtn('maintenance', job.id)}</td>
    </tr>`);
  return html`
    ${head(tr('মেরামত ও রক্ষণাবেক্ষণ', 'Maintenance'),
      tr('ইউনিটভিত্তিক অভিযোগ, কাজ, খরচ ও দায়িত্বপ্রাপ্ত ব্যক্তি', 'Unit issues, jobs, cost and assigned person'),
      addBtn('maintenance', tr('নতুন কাজ', 'New job')))}
    ${pagedList(page, ['ইউনিট, ধরন, কাজ বা দায়িত্বপ্রাপ্ত', 'unit, category, task or assignee'],
      table([tr('তারিখ', 'Date'), tr('ইউনিট', 'Unit'), tr('ধরন', 'Category'), tr('সমস্যা/কাজ', 'Issue / Task'),
        tr('খরচ', 'Cost'), tr('দায়িত্ব', 'Assigned'), tr('অবস্থা', 'Status'), tr('কার্যক্রম', 'Action')], rows))}`;
}

export function formMaintenance() {
  recordForm(tr('নতুন মেরামত কাজ', 'New Maintenance Job'), [
    field('mDate', tr('তারিখ', 'Date'), today(), 'date'),
    choiceCell('mUnit', tr('ইউনিট', 'Unit'), unitOptions(records('units'), (unit) => digitsText(unit.unit))),
    field('mCat', tr('ধরন', 'Category'), 'প্লাম্বিং'),
    field('mIssue', tr('সমস্যা/কাজ', 'Issue / Task'), ''),
    field('mCost', tr('খরচ', 'Cost'), 0, 'number'),
    field('mAssigned', tr('দায়িত্বপ্রাপ্ত', 'Assigned to'), ''),
    notesCell('mNote', tr('নোট', 'Note'))
  ], 'saveMaint');
}

function saveMaintenance() {
  const check = formCheck();
  const cost = check.amount('mCost');
  const date = check.date('mDate');
  if (!check.passed()) return;
  const unit = textIn('mUnit') === '' ? undefined : pickedUnit('mUnit');
  keepRecord('maintenance', {
    id: uid('M'), date, unit: textIn('mUnit'), ...unitLink(unit), category: textIn('mCat'),
    issue: textIn('mIssue'), cost, status: 'open',
    assigned: textIn('mAssigned'), note: textIn('mNote')
  });
}

function toggleMaintenance(id) {
  const job = recordById('maintenance', id);
  if (!job) return;
  // The status this window showed is the one turned, even if another window turned it meanwhile.
  const next = job.status === 'done' ? 'open' : 'done';
  commit(() => {
    const stored = recordById('maintenance', id);
    if (stored) stored.status = next;
  });
}

export function visitors() {
  const page = listPage('visitors', shownNewestFirst('visitors'));
  const rows = page.rows.map((entry) => html`
    <tr><td>${dateText(entry.date)}</td>${copiedTenantCell(entry)}
      <td>${entry.visitor}</td><td>${digitsText(entry.phone)}</td><td>${digitsText(entry.entry)}</td>
      <td>${entry.exit ? digitsText(entry.exit) : orDash(entry.exit)}</td><td>${entry.purpose}</td><td>${delBtn('visitors', entry.id)}</td>
    </tr>`);
  return html`
    ${head(tr('ভিজিটর ও নিরাপত্তা রেজিস্টার', 'Visitors & Security Register'),
      tr('কোন ভাড়াটিয়ার কাছে কে এসেছে, প্রবেশ/বাহির ও উদ্দেশ্য', 'Visitor, host tenant, entry/exit and purpose'),
      addBtn('visitor', tr('ভিজিটর এন্ট্রি', 'Visitor entry')))}
    ${pagedList(page, ['ভিজিটর, মোবাইল, ভাড়াটিয়া বা ইউনিট', 'visitor, phone, tenant or unit'],
      table([tr('তারিখ', 'Date'), tr('ভাড়াটিয়া/ইউনিট', 'Tenant/Unit'), tr('ভিজিটর', 'Visitor'), tr('মোবাইল', 'Phone'),
        tr('প্রবেশ', 'Entry'), tr('বাহির', 'Exit'), tr('উদ্দেশ্য', 'Purpose'), tr('কার্যক্রম', 'Action')], rows))}`;
}

export function formVisitor() {
  recordForm(tr('ভিজিটর এন্ট্রি', 'Visitor Entry'), [
    field('vsDate', tr('তারিখ', 'Date'), today(), 'date'),
    choiceCell('vsLease', tr('ভাড়াটিয়া/ইউনিট', 'Tenant / Unit'), offeredLeaseOptions()),
    field('vsName', tr('ভিজিটরের নাম', 'Visitor name'), ''),
    field('vsPhone', tr('মোবাইল', 'Phone'), ''),
    field('vsEntry', tr('প্রবেশ সময়', 'Entry time'), localTime(), 'time'),
    field('vsExit', tr('বাহির সময়', 'Exit time'), '', 'time'),
    field('vsPurpose', tr('উদ্দেশ্য', 'Purpose'), 'সাক্ষাৎ')
  ], 'saveVisitor');
}

function saveVisitor() {
  const lease = chosenLease('vsLease');
  if (!lease) return;
  const check = formCheck();
  const date = check.date('vsDate');
  if (!check.passed()) return;
  keepRecord('visitors', {
    id: uid('VS'), date, tenant: lease.tenant, unit: lease.unit, ...leaseUnitLink(lease), visitor: textIn('vsName'),
    phone: textIn('vsPhone'), entry: textIn('vsEntry'), exit: textIn('vsExit'), purpose: textIn('vsPurpose')
  });
}

registerView('vehicles', vehicles);
registerView('maintenance', maintenance);
registerView('visitors', visitors);
registerForm('vehicle', formVehicle);
registerForm('maintenance', formMaintenance);
registerForm('visitor', formVisitor);
onAction('saveVehicle', saveVehicle);
onAction('saveMaint', saveMaintenance);
onAction('saveVisitor', saveVisitor);
onAction('data-maint', (button) => toggleMaintenance(button.dataset.maint));
