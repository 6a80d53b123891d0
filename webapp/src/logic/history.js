/*
 * A record's history read from the log of operations, bringing a deleted record back, and keeping
 * the log small.
 *
 * History: the record's operations in stamp order, each with when (the stamp's wall time), which
 * window or device, and field: before → after. Before is the value the operations before it left
 * (replayed in stamp order, which is how the merge settles them), else the value the writer saw
 * (`was`), else null. A create after a delete is a restore; a set that came after a delete is
 * marked as kept aside.
 *
 * Restore: a create of the deleted record as it was (the operations before its delete replayed,
 * completed by the `was` of the delete) with the edits kept aside since written in; the merge (logic/apply-ops.js)
 * then puts it back with every field a later edit wrote on top.
 *
 * Compaction: the document and the record clocks already hold what every operation did, so an old
 * operation is only history. Operations older than a year are dropped, except
 *   - those about money: every operation on payments, utility bills and expenses, and on leases
 *     those that write money fields (rent, service charge, deposit, advance, rent changes, the
 *     opening balance, the move-in receipt and the settlement), kept as long as the record is there;
 *   - the latest delete of a record that is deleted, which holds the record as it was, so that it
 *     can always be brought back.
 */
import { isAlive, recordClock } from './apply-ops.js';
import { parseStamp, stampTime } from './hlc.js';
import { copyValue, isOperation } from './operations.js';
import { hasOwn } from './values.js';

export const YEAR_MS = 365 * 24 * 60 * 60 * 1000;
const MONEY_COLLECTIONS = ['payments', 'utilities', 'expenses'];
const LEASE_MONEY_FIELDS = ['monthlyRent', 'serviceCharge', 'deposit', 'advance', 'rentChanges', 'opening', 'moveInReceipt', 'settlement'];

// The record's operations, well formed, once each, in stamp order.
function operationsOf(log, collection, id) {
  const seen = new Set();
  const ops = [];
  for (const op of Array.isArray(log) ? log : []) {
    if (!isOperation(op) || op.collection !== collection || op.id !== id) continue;
    const key = `${op.stamp}\u0000${op.op}`;
    if (seen.has(key)) continue;
    seen.add(key);
    ops.push(op);
  }
  return ops.sort((a, b) => (a.stamp < b.stamp ? -1 : a.stamp > b.stamp ? 1 : 0));
}

/*
 * The history of one record: [{ stamp, when, device, kind: 'create'|'restore'|'set'|'delete',
 * changes: [{ field, before, after }], setAside? }], oldest first. A delete lists the record as it
 * was, each field going to null.
 */
export function recordHistory(log, collection, id) {
  const entries = [];
  let values = null;
  let deleted = false;
  for (const op of operationsOf(log, collection, id)) {
    const entry = { stamp: op.stamp, when: stampTime(op.stamp), device: parseStamp(op.stamp).device, kind: op.op, changes: [] };
    const known = (field) => (values && hasOwn(values, field) ? values[field] : op.was && hasOwn(op.was, field) ? op.was[field] : null);
    if (op.op === 'create') {
      if (deleted) entry.kind = 'restore';
      entry.changes = Object.keys(op.fields).map((field) => ({ field, before: deleted || !values ? null : known(field), after: op.fields[field] }));
      values = copyValue(op.fields);
      deleted = false;
    } else if (op.op === 'set') {
      entry.changes = Object.keys(op.fields).map((field) => ({ field, before: known(field), after: op.fields[field] }));
      if (deleted) entry.setAside = true;
      values = { ...(values || {}), ...copyValue(op.fields) };
    } else {
      const was = { ...(op.was || {}), ...(values || {}) };
      entry.changes = Object.keys(was).map((field) => ({ field, before: was[field], after: null }));
      deleted = true;
    }
    entries.push(entry);
  }
  return entries;
}

// The record as it stood when it was last deleted: the operations before the delete replayed (in
// stamp order, as the merge settled them). Without its create in the log, the fields no operation
// wrote are taken from what the deleting window saw (`was`).
function recordBeforeDelete(ops, deletedStamp) {
  let values = null;
  let whole = false;
  let was = null;
  for (const op of ops) {
    if (op.stamp > deletedStamp) break;
    if (op.op === 'create') { values = copyValue(op.fields); whole = true; }
    else if (op.op === 'set') values = { ...(values || {}), ...copyValue(op.fields) };
    else if (op.stamp === deletedStamp && op.was) was = copyValue(op.was);
  }
  if (whole || !was) return values;
  return { ...was, ...(values || {}) };
}

/*
 * The operations that bring back the deleted record `id` of `collection`, stamped `stamp` (a fresh
 * stamp of the restoring window): { ops, problem }, where problem is 'not deleted' or 'unknown'
 * (nothing in the log says what the record held) and ops is then empty.
 */
export function restoreDeleted(log, meta, collection, id, stamp) {
  const clock = recordClock(meta, collection, id);
  if (!clock || clock.deleted === null || isAlive(clock)) return { ops: [], problem: 'not deleted' };
  const values = recordBeforeDelete(operationsOf(log, collection, id), clock.deleted);
  if (!values) return { ops: [], problem: 'unknown' };
  for (const [field, kept] of Object.entries(clock.aside || {})) values[field] = copyValue(kept.value);
  const fields = {};
  for (const [field, value] of Object.entries(values)) if (field !== 'id' && value !== null) fields[field] = value;
  const device = parseStamp(stamp)?.device ?? '';
  return { ops: [{ op: 'create', collection, id, fields, stamp, device }], problem: null };
}

// Whether an operation is about money, whose history is kept as long as its record is there.
export function isMoneyOperation(op) {
  if (MONEY_COLLECTIONS.includes(op.collection)) return true;
  if (op.collection !== 'leases' || op.op === 'delete') return false;
  return LEASE_MONEY_FIELDS.some((field) => hasOwn(op.fields, field));
}

/*
 * The log without what compaction folds away (see above), in its own order: { log, dropped }.
 * Malformed operations are dropped too.
 * `meta` is the record clocks of the snapshot the log was applied to; `now` is in ms; `isMoney`
 * tells the operations whose history stays with their record.
 */
export function compactLog(log, meta, now, isMoney = isMoneyOperation) {
  const horizon = now - YEAR_MS;
  const kept = [];
  let dropped = 0;
  for (const op of Array.isArray(log) ? log : []) {
    const clock = isOperation(op) ? recordClock(meta, op.collection, op.id) : null;
    // An operation the snapshot has not seen yet is not history: it stays.
    const keep = clock !== null && (clock === undefined
      || stampTime(op.stamp) >= horizon
      || (isAlive(clock) && isMoney(op))
      || (op.op === 'delete' && !isAlive(clock) && op.stamp === clock.deleted));
    if (keep) kept.push(op);
    else dropped += 1;
  }
  return { log: kept, dropped };
}
