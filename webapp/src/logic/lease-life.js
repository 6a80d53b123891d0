/*
 * A lease's life after it is made: its rent raised on an anniversary, its end with a move-out and
 * a settlement, and what deleting a lease or a tenant does to the rest. These edit the document
 * given; the caller saves it.
 */
import { ledger, unpaidMonths } from './ledger.js';
import { toPaisa } from './money.js';
import { recordAmount } from './values.js';
import { unitIndex, unitOfRecord } from './buildings.js';

const list = (doc, name) => (Array.isArray(doc[name]) ? doc[name] : []);

// The unit of a lease that ended or went (logic/buildings.js finds it) is free to let again once no
// active lease holds it, unless under repair.
export function freeUnit(doc, gone) {
  const index = unitIndex(list(doc, 'units'));
  const unit = unitOfRecord(index, gone);
  if (!unit) return;
  if (list(doc, 'leases').some((lease) => lease && lease.status === 'active' && unitOfRecord(index, lease) === unit)) return;
  if (unit.status === 'occupied') unit.status = 'available';
}

// Deposit and advance held against the balance owed: what goes back to the tenant, or what is still due.
export function settlementFigures(owed, deposit, advance) {
  const held = toPaisa(deposit) + toPaisa(advance);
  const left = held - toPaisa(owed);
  return { owed, deposit, advance, held: held / 100, refund: Math.max(0, left) / 100, due: Math.max(0, -left) / 100 };
}

/*
 * The settlement of ending `lease` on `moveOut` (YYYY-MM-DD) with `finalCharges` added to its last
 * month: the balance owed by then and the figures above. `currentMonth` is the month the other
 * accounts run to. Worked out on the tenant's records alone; the document is not changed.
 */
export function settlementFor(doc, lease, { moveOut, finalCharges = 0, finalNote = '' }, currentMonth) {
  const ending = { ...lease, status: 'ended', moveOut, settlement: { finalCharges } };
  const own = (record) => record && record.tenantId === lease.tenantId;
  const tenantDoc = {
    leases: list(doc, 'leases').filter(own).map((record) => (record === lease ? ending : record)),
    payments: list(doc, 'payments').filter(own),
    utilities: list(doc, 'utilities').filter(own)
  };
  const account = ledger(tenantDoc, currentMonth).get(lease.id);
  const figures = settlementFigures(account.balance, recordAmount(lease.deposit), recordAmount(lease.advance));
  // The months the balance owed is made of, so that the sheet names them.
  const forward = account.forward ? { broughtForward: account.forward.owed } : {};
  return { moveOut, finalCharges, finalNote, ...figures, unpaidMonths: unpaidMonths(account), ...forward };
}

// Ends the lease with a settlement from `settlementFor`, dated `day`, and frees its unit.
export function endLease(doc, lease, settlement, day) {
  lease.status = 'ended';
  lease.moveOut = settlement.moveOut;
  lease.settlement = { ...settlement, date: day };
  freeUnit(doc, lease);
}

export function removeLease(doc, id) {
  const leases = list(doc, 'leases');
  const at = leases.findIndex((lease) => lease && lease.id === id);
  if (at < 0) return;
  const [lease] = leases.splice(at, 1);
  freeUnit(doc, lease);
}

export function activeLeasesOf(doc, tenantId) {
  return list(doc, 'leases').filter((lease) => lease && lease.status === 'active' && lease.tenantId === tenantId);
}

// A tenant leaving the register moves out today: each active lease ends with its settlement.
export function removeTenant(doc, id, day, currentMonth) {
  for (const lease of activeLeasesOf(doc, id)) {
    endLease(doc, lease, settlementFor(doc, lease, { moveOut: day }, currentMonth), day);
  }
  const tenants = list(doc, 'tenants');
  const at = tenants.findIndex((tenant) => tenant && tenant.id === id);
  if (at >= 0) tenants.splice(at, 1);
}

function addRentChange(lease, change) {
  if (!Array.isArray(lease.rentChanges)) lease.rentChanges = [];
  lease.rentChanges.push(change);
}

// The new rent applies from the anniversary month `from`; earlier months keep the rent they had.
export function confirmIncrease(lease, { from, rent, rule, day }) {
  addRentChange(lease, { from, rent, previous: recordAmount(lease.monthlyRent), rule, date: day });
  lease.monthlyRent = rent;
}

export function skipIncrease(lease, { from, day }) {
  addRentChange(lease, { from, skipped: true, date: day });
}
