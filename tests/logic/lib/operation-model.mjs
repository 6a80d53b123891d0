// For the merge's property tests: a small document, random operations on it that collide (few
// collections, few ids, few values), and the merge's rules written a second way, declaratively:
// the document and record clocks that a set of operations must give, whatever their order.
import fc from 'fast-check';
import { formatStamp } from '../../../webapp/src/logic/hlc.js';
import { fieldStamp, isAlive } from '../../../webapp/src/logic/apply-ops.js';
import { sameValue } from '../../../webapp/src/logic/operations.js';

export const START = Date.parse('2026-12-16T06:00:00Z');

export function smallDocument() {
  return {
    settings: { name: 'x' },
    units: [
      { id: 'U-1', unit: 'A-1', status: 'occupied', rent: 100 },
      { id: 'U-2', unit: 'A-2', status: 'available', rent: 200 }
    ],
    leases: [{ id: 'L-1', unitId: 'U-1', unit: 'A-1', status: 'active', agreementNo: 'AGR-1', tenant: 'T' }],
    payments: [{ id: 'P-1', serial: 1, paid: 10 }]
  };
}

// Per collection: the ids (some in the document, some not) and the values each field may take.
export const SHAPES = {
  units: { ids: ['U-1', 'U-2', 'U-3'], fields: { status: ['available', 'occupied'], rent: [100, 200, 300], note: ['a', 'b', null] } },
  leases: { ids: ['L-1', 'L-2', 'L-3'], fields: { unitId: ['U-1', 'U-2'], unit: ['A-1', 'A-2'], status: ['active', 'ended'], agreementNo: ['AGR-1', 'AGR-১', 'AGR-2'], settlement: [{ refund: 5 }, { refund: 5, due: 0 }, null] } },
  payments: { ids: ['P-1', 'P-2', 'P-3'], fields: { serial: [1, 2, 3], paid: [10, 20], note: ['x', null] } }
};

const collectionArb = fc.constantFrom(...Object.keys(SHAPES));

function fieldsArb(collection, everyField) {
  const entries = Object.entries(SHAPES[collection].fields);
  return fc.record(Object.fromEntries(entries.map(([name, values]) => [name, fc.constantFrom(...values)])), everyField ? {} : { requiredKeys: [] })
    .filter((fields) => everyField || Object.keys(fields).length > 0);
}

// What a window does: the operation without its stamp, which the window's clock gives.
export const intentArb = collectionArb.chain((collection) => fc.record({
  collection: fc.constant(collection),
  id: fc.constantFrom(...SHAPES[collection].ids),
  op: fc.constantFrom('set', 'set', 'set', 'create', 'delete')
}).chain((intent) => (intent.op === 'delete' ? fc.constant(intent)
  : fieldsArb(collection, intent.op === 'create').map((fields) => ({ ...intent, fields })))));

// Operations with stamps of their own, as several devices make them; unique stamps.
export const stampedOpsArb = fc.uniqueArray(
  fc.record({ intent: intentArb, wall: fc.integer({ min: 0, max: 30 }), counter: fc.integer({ min: 0, max: 2 }), device: fc.constantFrom('DEV-A', 'DEV-B', 'DEV-C') }),
  { selector: (o) => `${o.wall}/${o.counter}/${o.device}`, maxLength: 40 }
).map((list) => list.map(({ intent, wall, counter, device }) => ({ ...intent, stamp: formatStamp(START + wall, counter, device), device })));

const present = (value) => value !== null && value !== undefined;
const latest = (ops) => ops.reduce((best, op) => (!best || op.stamp > best.stamp ? op : best), null);

// What the operations must give, from their set alone: { doc, meta }.
export function expectedState(initial, ops) {
  const doc = structuredClone(initial);
  const meta = { records: {} };
  const keys = new Map();
  for (const op of ops) keys.set(`${op.collection}\u0000${op.id}`, [op.collection, op.id]);
  const placed = new Map();
  for (const [collection, id] of keys.values()) {
    const mine = ops.filter((op) => op.collection === collection && op.id === id);
    const baseline = (initial[collection] || []).find((record) => record.id === id);
    const create = latest(mine.filter((op) => op.op === 'create'));
    const removal = latest(mine.filter((op) => op.op === 'delete'));
    const entry = { created: create ? create.stamp : baseline ? '' : null, deleted: removal ? removal.stamp : null, fields: {} };
    const alive = isAlive(entry);
    const after = alive ? entry.created : entry.deleted ?? '';
    const winners = {};
    for (const op of mine.filter((o) => o.op === 'set' && o.stamp > after)) {
      for (const [field, value] of Object.entries(op.fields)) {
        if (!winners[field] || op.stamp > winners[field].stamp) winners[field] = { value, stamp: op.stamp };
      }
    }
    if (alive) {
      const record = { id };
      const base = create ? create.fields : baseline;
      for (const [field, value] of Object.entries(base)) if (field !== 'id' && present(value)) record[field] = value;
      for (const [field, { value, stamp }] of Object.entries(winners)) {
        if (present(value)) record[field] = value;
        else delete record[field];
        entry.fields[field] = stamp;
      }
      placed.set(`${collection}\u0000${id}`, record);
    } else if (Object.keys(winners).length) {
      entry.aside = winners;
    }
    meta.records[collection] ??= {};
    meta.records[collection][id] = entry;
  }
  for (const collection of new Set([...keys.values()].map(([collection]) => collection))) {
    const clocks = meta.records[collection];
    const front = (initial[collection] || []).filter((record) => !clocks[record.id] || clocks[record.id].created === '');
    const byId = (record) => placed.get(`${collection}\u0000${record.id}`) || record;
    const kept = front.filter((record) => !clocks[record.id] || isAlive(clocks[record.id])).map(byId);
    const tail = Object.entries(clocks).filter(([, entry]) => entry.created && isAlive(entry))
      .sort(([, a], [, b]) => (a.created < b.created ? -1 : 1)).map(([id]) => placed.get(`${collection}\u0000${id}`));
    doc[collection] = [...kept, ...tail];
  }
  return { doc, meta };
}

/*
 * What became of an operation, read from the final document and clocks alone: 'kept' (its value is
 * there), 'overwritten' (a newer stamp on the same field), 'deleted' (a newer delete), 'recreated'
 * (a newer create), 'set aside', or 'lost', which must never happen. For a set or create, the fate
 * of each field.
 */
export function fatesOf(op, doc, meta) {
  const entry = meta.records[op.collection]?.[op.id];
  if (!entry) return ['lost'];
  const record = (doc[op.collection] || []).find((r) => r.id === op.id);
  if (op.op === 'delete') {
    if (!isAlive(entry) && entry.deleted >= op.stamp && !record) return ['kept'];
    return [entry.created > op.stamp && record ? 'recreated' : 'lost'];
  }
  return Object.entries(op.fields).map(([field, value]) => {
    if (isAlive(entry) && record) {
      const stamp = fieldStamp(entry, field);
      if (stamp === op.stamp && sameValue(record[field] ?? null, value)) return 'kept';
      if (stamp > op.stamp) return entry.created > op.stamp ? 'recreated' : 'overwritten';
      return 'lost';
    }
    if (record) return 'lost';
    const aside = entry.aside?.[field];
    if (aside && aside.stamp === op.stamp && sameValue(aside.value, value)) return 'set aside';
    if (aside && aside.stamp > op.stamp) return 'overwritten';
    if (entry.deleted !== null && entry.deleted > op.stamp) return 'deleted';
    if (entry.created !== null && entry.created > op.stamp) return 'recreated';
    return 'lost';
  });
}
