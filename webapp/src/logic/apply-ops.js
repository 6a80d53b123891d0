/*
 * The merge: operations (logic/operations.js) applied to the document, in any order, any number of
 * times, with the same result wherever the same operations have been applied.
 *
 * Beside the document (never inside its records, so the document keeps its format) lives `meta`,
 * the records' clocks:
 *   meta.records[collection][id] = { created, deleted, fields, aside? }
 *     created  the stamp of the latest create seen, '' for a record that was in the document before
 *              any operation touched it, null when no create has been seen yet
 *     deleted  the stamp of the latest delete seen, or null
 *     fields   { name: stamp } of the fields written after `created` (the others date from it)
 *     aside    { name: { value, stamp } }: edits kept aside because the record is not there (it is
 *              deleted, or its create has not arrived yet), the latest per field
 *   meta.held  operations stamped more than a day ahead of the clock, applied when their time comes
 * A document that did not come from these operations (a first start, a restored backup) starts with
 * emptyMeta(): all its records count as from before the operations.
 *
 * The rules, per record:
 *   - It is there when it has been created and its latest create is newer than its latest delete.
 *   - A create sets every field at once, the fields it does not name to absent: the record is the
 *     create's fields, plus the fields written later than the create. An older create changes nothing.
 *   - A set writes each field whose stamp is newer than the field's (last writer wins per field; the
 *     stamp ends with the device id, so there are no ties). A set older than the record's create is
 *     outdated; a set older than its delete is superseded by the delete.
 *   - A delete newer than the create takes the record off its list. Fields written later than the
 *     delete, and sets that arrive later than it with newer stamps, are kept aside, not lost: the
 *     record stays deleted (a delete is a decision about the record, an edit is about a field), and a
 *     restore (a create newer than the delete, logic/history.js) brings them back.
 *   - A null value takes the field off the record.
 * Records keep their place: records that were in the document before any operation stay first in
 * their stored order; records created through operations follow, in the order of their create's
 * stamp, so every replica lists them alike (a restored record moves to the end, as new).
 *
 * Worked example: windows A and B hold unit U-1 { rent: 10000, status: 'available' } (stamps are
 * shortened to the time they carry).
 *   A at 1: set U-1 { rent: 11000 }         B at 2: set U-1 { rent: 12000, status: 'occupied' }
 *   A at 3: delete U-1                      B at 4: set U-1 { note: 'painted' }
 * In any order: rent 11000 is overwritten by 12000 (2 > 1), the delete at 3 supersedes both, U-1 is
 * off the list and { note: 'painted' at 4 } is kept aside. Bringing U-1 back is a create at 5; it is
 * the record the create names, so restoreDeleted (logic/history.js) names the record as it was
 * (rent 12000, status occupied) with the edits kept aside (note 'painted'). Any edit stamped after 5
 * is then written on top, wherever it arrives.
 *
 * applyOperations never throws on what it is given: an operation that is malformed is skipped and
 * reported, and the document and meta are changed in place only by operations that passed the check.
 */
import { MAX_AHEAD_MS, stampTime } from './hlc.js';
import { copyValue, operationProblem, sameValue } from './operations.js';
import { hasOwn, isPlainRecord } from './values.js';

export function emptyMeta() {
  return { records: {} };
}

export function isAlive(entry) {
  return entry.created !== null && (entry.deleted === null || entry.created > entry.deleted);
}

// The clock of one record, or undefined when no operation has touched it.
export function recordClock(meta, collection, id) {
  const records = isPlainRecord(meta) && isPlainRecord(meta.records) ? meta.records : {};
  const byId = hasOwn(records, collection) ? records[collection] : undefined;
  return byId && hasOwn(byId, id) ? byId[id] : undefined;
}

// The stamp a field of a record that is there carries.
export function fieldStamp(entry, field) {
  return hasOwn(entry.fields, field) ? entry.fields[field] : entry.created;
}

// One collection while a batch is applied: the records the batch names, by id (the first record of
// an id, should a hand-edited file hold two), and what changes the list's order. Only the ids named
// are looked for: a batch names few records of a long list.
function openCollection(list, named) {
  const byId = new Map();
  for (const record of list) {
    if (isPlainRecord(record) && named.has(record.id) && !byId.has(record.id)) byId.set(record.id, record);
  }
  return { list, byId, removed: new Set(), added: [], moved: false, reorder: false };
}

function writeField(record, field, value) {
  if (value === null || value === undefined) delete record[field];
  else record[field] = copyValue(value);
}

function makeReport() {
  return { applied: 0, changed: [], overwritten: [], outdated: [], setAside: [], skipped: [], held: [], latestStamp: '' };
}

class Batch {
  constructor(doc, meta, report, named) {
    this.doc = doc;
    this.meta = meta;
    this.report = report;
    this.named = named;
    this.collections = new Map();
    this.changedKeys = new Set();
  }

  collection(name) {
    if (!this.collections.has(name)) this.collections.set(name, openCollection(this.doc[name], this.named.get(name)));
    return this.collections.get(name);
  }

  entry(name, id, state) {
    if (!hasOwn(this.meta.records, name)) this.meta.records[name] = {};
    const byId = this.meta.records[name];
    if (!hasOwn(byId, id)) byId[id] = { created: state.byId.has(id) ? '' : null, deleted: null, fields: {} };
    return byId[id];
  }

  changed(op) {
    const key = `${op.collection}\u0000${op.id}`;
    if (this.changedKeys.has(key)) return;
    this.changedKeys.add(key);
    this.report.changed.push({ collection: op.collection, id: op.id });
  }

  outdated(op, reason, field, winner) {
    this.report.outdated.push({ collection: op.collection, id: op.id, op: op.op, stamp: op.stamp, reason, ...(field ? { field, value: op.fields[field], winner } : {}) });
  }

  apply(op) {
    const state = this.collection(op.collection);
    const entry = this.entry(op.collection, op.id, state);
    if (op.op === 'set') this.set(op, entry, state);
    else if (op.op === 'create') this.create(op, entry, state);
    else this.delete(op, entry, state);
  }

  set(op, entry, state) {
    if (!isAlive(entry)) {
      if (entry.deleted !== null && op.stamp < entry.deleted) { this.outdated(op, 'deleted'); return; }
      this.setAside(op, entry);
      return;
    }
    if (op.stamp < entry.created) { this.outdated(op, 'recreated'); return; }
    let record = state.byId.get(op.id);
    if (!record) record = this.readd(op.id, state);
    for (const field of Object.keys(op.fields)) {
      const current = fieldStamp(entry, field);
      if (op.stamp > current) {
        if (!sameValue(record[field] ?? null, op.fields[field])) {
          this.report.overwritten.push({ collection: op.collection, id: op.id, field, before: copyValue(record[field] ?? null), beforeStamp: current, after: op.fields[field], stamp: op.stamp });
          this.changed(op);
        }
        writeField(record, field, op.fields[field]);
        entry.fields[field] = op.stamp;
      } else if (op.stamp < current) {
        this.outdated(op, 'overwritten', field, current);
      }
    }
  }

  setAside(op, entry) {
    for (const field of Object.keys(op.fields)) {
      const kept = entry.aside && hasOwn(entry.aside, field) ? entry.aside[field] : null;
      if (kept && kept.stamp >= op.stamp) {
        if (kept.stamp > op.stamp) this.outdated(op, 'overwritten', field, kept.stamp);
        continue;
      }
      if (!entry.aside) entry.aside = {};
      entry.aside[field] = { value: copyValue(op.fields[field]), stamp: op.stamp };
      this.report.setAside.push({ collection: op.collection, id: op.id, field, value: op.fields[field], stamp: op.stamp, waiting: entry.created === null && entry.deleted === null });
    }
  }

  create(op, entry, state) {
    if (entry.created !== null && op.stamp <= entry.created) {
      if (op.stamp < entry.created) this.outdated(op, 'recreated');
      return;
    }
    const wasAlive = isAlive(entry);
    const before = { ...entry, fields: { ...entry.fields } };
    entry.created = op.stamp;
    if (entry.deleted !== null && entry.deleted > op.stamp) { this.outdated(op, 'deleted'); return; }
    const old = wasAlive ? state.byId.get(op.id) : undefined;
    const next = { id: op.id };
    for (const field of Object.keys(op.fields)) writeField(next, field, op.fields[field]);
    const fields = {};
    for (const [field, stamp] of Object.entries(entry.fields)) {
      if (stamp <= op.stamp) continue;
      writeField(next, field, old ? old[field] : null);
      fields[field] = stamp;
    }
    for (const [field, kept] of Object.entries(entry.aside || {})) {
      if (kept.stamp <= op.stamp || (hasOwn(fields, field) && fields[field] > kept.stamp)) continue;
      writeField(next, field, kept.value);
      fields[field] = kept.stamp;
    }
    entry.fields = fields;
    delete entry.aside;
    if (old) {
      this.replaced(op, before, old, next);
      for (const key of Object.keys(old)) delete old[key];
      Object.assign(old, next);
      state.moved = true;
    } else {
      state.byId.set(op.id, next);
      state.added.push(next);
    }
    state.reorder = true;
    this.changed(op);
  }

  // The values a newer create of a record that is there replaced, as a set's are reported.
  replaced(op, before, old, next) {
    for (const field of new Set([...Object.keys(old), ...Object.keys(next)])) {
      if (field === 'id' || sameValue(old[field] ?? null, next[field] ?? null)) continue;
      this.report.overwritten.push({ collection: op.collection, id: op.id, field, before: copyValue(old[field] ?? null), beforeStamp: fieldStamp(before, field), after: copyValue(next[field] ?? null), stamp: op.stamp });
    }
  }

  delete(op, entry, state) {
    if (entry.deleted !== null && op.stamp <= entry.deleted) return;
    const wasAlive = isAlive(entry);
    entry.deleted = op.stamp;
    if (wasAlive && entry.created > op.stamp) { this.outdated(op, 'recreated'); return; }
    if (wasAlive) {
      const record = state.byId.get(op.id);
      for (const [field, stamp] of Object.entries(entry.fields)) {
        if (stamp < op.stamp) continue;
        if (!entry.aside) entry.aside = {};
        entry.aside[field] = { value: record ? copyValue(record[field] ?? null) : null, stamp };
      }
      entry.fields = {};
      if (record) {
        state.byId.delete(op.id);
        state.removed.add(record);
        state.reorder = true;
      }
      this.changed(op);
      return;
    }
    if (!entry.aside) return;
    for (const [field, kept] of Object.entries(entry.aside)) if (kept.stamp < op.stamp) delete entry.aside[field];
    if (Object.keys(entry.aside).length === 0) delete entry.aside;
  }

  // A record the clocks say is there but the document lost (changed outside the operations).
  readd(id, state) {
    const record = { id };
    state.byId.set(id, record);
    state.added.push(record);
    state.reorder = true;
    return record;
  }

  finish() {
    for (const [name, state] of this.collections) {
      if (state.reorder) placeRecords(state, this.meta.records[name] || {});
    }
  }
}

const byStamp = (a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0);

/*
 * Records from before the operations first, in stored order; then those created through them, in
 * the order of their create's stamp. Usually a batch only takes records off and adds newer ones,
 * which go at the end: the whole list is sorted again only when that is not so.
 */
function placeRecords(state, clocks) {
  const createdOf = (record) => (isPlainRecord(record) && typeof record.id === 'string' && hasOwn(clocks, record.id) && clocks[record.id].created) || '';
  const list = state.list;
  if (state.removed.size > 0) {
    let kept = 0;
    for (const record of list) if (!state.removed.has(record)) list[kept++] = record;
    list.length = kept;
  }
  const added = state.added.filter((record) => !state.removed.has(record)).map((record) => [createdOf(record), record]);
  added.sort(byStamp);
  const last = list.length > 0 ? createdOf(list[list.length - 1]) : '';
  if (!state.moved && (added.length === 0 || last < added[0][0])) {
    for (const [, record] of added) list.push(record);
    return;
  }
  const front = [];
  const tail = [...added];
  const placed = new Set(added.map(([, record]) => record.id));
  for (const record of list) {
    const created = createdOf(record);
    if (created && !placed.has(record.id)) {
      tail.push([created, record]);
      placed.add(record.id);
    } else {
      front.push(record);
    }
  }
  tail.sort(byStamp);
  list.length = front.length + tail.length;
  for (let i = 0; i < front.length; i++) list[i] = front[i];
  for (let i = 0; i < tail.length; i++) list[front.length + i] = tail[i][1];
}

function heldKey(op) {
  return `${op.stamp}\u0000${op.op}\u0000${op.collection}\u0000${op.id}`;
}

/*
 * Applies `ops` to `doc` and `meta` (both changed in place). `now` (ms), when given, holds back
 * operations stamped more than a day ahead of it and retries the ones held before. Returns what
 * happened: `changed` records (for redrawing), `overwritten` field values (a window finds there the
 * values of its own that lost, by the device of `beforeStamp`), `outdated` operations that lost to
 * newer ones, `setAside` edits, `skipped` malformed operations with their reason, `held` operations
 * and `latestStamp`, the newest stamp applied, for the caller's clock.
 */
export function applyOperations(doc, meta, ops, { now } = {}) {
  const report = makeReport();
  if (!isPlainRecord(doc) || !isPlainRecord(meta)) {
    report.skipped.push({ op: null, reason: 'no document or no meta' });
    return report;
  }
  if (!isPlainRecord(meta.records)) meta.records = {};
  let batch = Array.isArray(ops) ? ops : [];
  if (!Array.isArray(ops)) report.skipped.push({ op: ops, reason: 'not a list of operations' });
  const timed = Number.isFinite(now);
  if (timed && Array.isArray(meta.held)) {
    const due = meta.held.filter((op) => stampTime(op.stamp) <= now + MAX_AHEAD_MS);
    meta.held = meta.held.filter((op) => stampTime(op.stamp) > now + MAX_AHEAD_MS);
    if (meta.held.length === 0) delete meta.held;
    batch = [...due, ...batch];
  }
  const good = [];
  const named = new Map();
  for (const op of batch) {
    const problem = operationProblem(op);
    if (problem) { report.skipped.push({ op, reason: problem }); continue; }
    if (hasOwn(doc, op.collection) && !Array.isArray(doc[op.collection])) { report.skipped.push({ op, reason: 'collection: not a list in the document' }); continue; }
    if (timed && stampTime(op.stamp) > now + MAX_AHEAD_MS) {
      if (!Array.isArray(meta.held)) meta.held = [];
      if (!meta.held.some((kept) => heldKey(kept) === heldKey(op))) meta.held.push(copyValue(op));
      report.held.push(op);
      continue;
    }
    if (!named.has(op.collection)) named.set(op.collection, new Set());
    named.get(op.collection).add(op.id);
    good.push(op);
  }
  const work = new Batch(doc, meta, report, named);
  for (const op of good) {
    if (!hasOwn(doc, op.collection)) doc[op.collection] = [];
    work.apply(op);
    report.applied += 1;
    if (op.stamp > report.latestStamp) report.latestStamp = op.stamp;
  }
  work.finish();
  return report;
}

// Every edit kept aside, as a list: { collection, id, field, value, stamp }, in a fixed order.
export function setAsideEdits(meta) {
  const edits = [];
  const records = isPlainRecord(meta) && isPlainRecord(meta.records) ? meta.records : {};
  for (const collection of Object.keys(records).sort()) {
    for (const id of Object.keys(records[collection]).sort()) {
      const aside = records[collection][id].aside || {};
      for (const field of Object.keys(aside).sort()) edits.push({ collection, id, field, ...aside[field] });
    }
  }
  return edits;
}
