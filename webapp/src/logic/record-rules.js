/*
 * Rules that span records, checked on the document after operations were applied. A form keeps them
 * when one person works in one window; two windows or devices can still break them together (both
 * let the same flat at once). The merge keeps every record; these checks name what is broken so that
 * the dashboard can list it for the landlord to settle.
 *
 *   two-active-leases   one unit held by more than one active lease (the unit of a lease as
 *                       logic/buildings.js finds it: by unitId, else by unit code)
 *   unit-let-but-free   a unit shown as available while an active lease holds it
 *   unit-not-freed      a unit shown as occupied that no active lease holds, though a lease of it
 *                       has ended (ending a lease frees its unit)
 *   duplicate-serial    one receipt number (series and serial) on more than one receipt: payments, and the move-in
 *                       receipts of leases, which share the series (logic/receipt-serials.js)
 *   duplicate-agreement one agreement number on more than one lease, read as logic/agreements.js
 *                       reads them (trimmed, Bengali digits as 0–9)
 *
 * Each conflict is { kind, collection, ids, text: [Bengali, English] }: `ids` are records of
 * `collection` in stored order; a serial also held by move-in receipts names those leases in
 * `leaseIds`, and the unit rules name the leases concerned there too. The list is in a fixed order,
 * so every window that holds the same document shows the same list.
 */
import { agreementKey } from './agreements.js';
import { unitIndex, unitOfRecord } from './buildings.js';
import { bengaliDigits } from './digits.js';
import { receiptNumber, seriesOf } from './receipt-serials.js';
import { isPlainRecord } from './values.js';

// The records of a list, without entries that are no record (a hand-edited file).
function* list(doc, name) {
  if (!isPlainRecord(doc) || !Array.isArray(doc[name])) return;
  for (const record of doc[name]) if (isPlainRecord(record)) yield record;
}
const isActive = (lease) => lease.status === 'active';
const leaseName = (lease) => `${lease.agreementNo || lease.id} (${lease.tenant || '—'})`;

// The active leases of each unit, and the unit a lease names when no unit record matches it.
function leasesByUnit(doc) {
  const index = unitIndex([...list(doc, 'units')]);
  const groups = new Map();
  for (const lease of list(doc, 'leases')) {
    const unit = unitOfRecord(index, lease);
    const key = unit ? `unit:${unit.id}` : typeof lease.unitId === 'string' && lease.unitId ? `id:${lease.unitId}` : `code:${lease.unit}`;
    if (!groups.has(key)) groups.set(key, { unit, code: unit ? unit.unit : lease.unit, active: [], ended: [] });
    groups.get(key)[isActive(lease) ? 'active' : 'ended'].push(lease);
  }
  return groups;
}

function unitConflicts(doc) {
  const conflicts = [];
  for (const { unit, code, active, ended } of leasesByUnit(doc).values()) {
    const label = code || '—';
    if (active.length > 1) {
      const names = active.map(leaseName).join(', ');
      conflicts.push({
        kind: 'two-active-leases', collection: 'leases', ids: active.map((lease) => lease.id),
        text: [`ইউনিট ${label}-এ একসাথে ${bengaliDigits(active.length)}টি চালু চুক্তি: ${names}`, `Unit ${label} has ${active.length} active agreements at once: ${names}`]
      });
    }
    if (!unit) continue;
    if (active.length > 0 && unit.status === 'available') {
      const names = active.map(leaseName).join(', ');
      conflicts.push({
        kind: 'unit-let-but-free', collection: 'units', ids: [unit.id], leaseIds: active.map((lease) => lease.id),
        text: [`ইউনিট ${label} খালি দেখানো আছে, অথচ চুক্তি চালু: ${names}`, `Unit ${label} is shown as available, but an agreement is active: ${names}`]
      });
    }
    if (active.length === 0 && ended.some((lease) => lease.status === 'ended') && unit.status === 'occupied') {
      conflicts.push({
        kind: 'unit-not-freed', collection: 'units', ids: [unit.id], leaseIds: ended.filter((lease) => lease.status === 'ended').map((lease) => lease.id),
        text: [`ইউনিট ${label}-এর চুক্তি শেষ হয়েছে, তবু ইউনিটটি ভাড়া দেওয়া দেখানো আছে`, `The agreement of unit ${label} has ended, but the unit is still shown as occupied`]
      });
    }
  }
  return conflicts;
}

function serialConflicts(doc) {
  const holders = new Map();
  const hold = (receipt, side, id) => {
    if (!isPlainRecord(receipt) || !Number.isInteger(receipt.serial)) return;
    // Receipts of different series (one per synced device) are different numbers: 1 and A1.
    const key = `${seriesOf(receipt)}\u0000${String(receipt.serial).padStart(16, '0')}`;
    if (!holders.has(key)) holders.set(key, { number: receiptNumber(receipt), payments: [], leases: [] });
    holders.get(key)[side].push(id);
  };
  for (const payment of list(doc, 'payments')) hold(payment, 'payments', payment.id);
  for (const lease of list(doc, 'leases')) hold(lease.moveInReceipt, 'leases', lease.id);
  const conflicts = [];
  for (const key of [...holders.keys()].sort()) {
    const { number, payments, leases } = holders.get(key);
    if (payments.length + leases.length < 2) continue;
    conflicts.push({
      kind: 'duplicate-serial', collection: 'payments', ids: payments, ...(leases.length ? { leaseIds: leases } : {}),
      text: [`রসিদ নম্বর ${bengaliDigits(number)} একাধিক রসিদে দেওয়া আছে`, `Receipt number ${number} is given to more than one receipt`]
    });
  }
  return conflicts;
}

function agreementConflicts(doc) {
  const holders = new Map();
  for (const lease of list(doc, 'leases')) {
    const key = agreementKey(lease.agreementNo);
    if (key === '') continue;
    if (!holders.has(key)) holders.set(key, []);
    holders.get(key).push(lease);
  }
  const conflicts = [];
  for (const [number, leases] of holders) {
    if (leases.length < 2) continue;
    const tenants = leases.map((lease) => lease.tenant || '—').join(', ');
    conflicts.push({
      kind: 'duplicate-agreement', collection: 'leases', ids: leases.map((lease) => lease.id),
      text: [`চুক্তি নম্বর ${number} একাধিক চুক্তিতে দেওয়া আছে: ${tenants}`, `Agreement number ${number} is given to more than one agreement: ${tenants}`]
    });
  }
  return conflicts;
}

export function recordConflicts(doc) {
  return [...unitConflicts(doc), ...serialConflicts(doc), ...agreementConflicts(doc)];
}
