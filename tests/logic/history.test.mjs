// A record's history from the log, bringing a deleted record back, and compacting the log.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { applyOperations, emptyMeta } from '../../webapp/src/logic/apply-ops.js';
import { formatStamp } from '../../webapp/src/logic/hlc.js';
import { compactLog, isMoneyOperation, recordHistory, restoreDeleted, YEAR_MS } from '../../webapp/src/logic/history.js';

const T = Date.parse('2026-12-16T06:00:00Z');
const at = (ms, device = 'W-1') => formatStamp(T + ms, 0, device);
const op = (kind, collection, id, ms, device, extra = {}) => ({ op: kind, collection, id, ...extra, stamp: at(ms, device), device });

// The worked example of the merge: two windows edit U-1, one deletes it, the other edits it after.
const U1 = { id: 'U-1', rent: 10000, status: 'available' };
const example = [
  op('set', 'units', 'U-1', 1, 'W-1', { fields: { rent: 11000 }, was: { rent: 10000 } }),
  op('set', 'units', 'U-1', 2, 'W-2', { fields: { rent: 12000, status: 'occupied' }, was: { rent: 10000, status: 'available' } }),
  op('delete', 'units', 'U-1', 3, 'W-1', { was: { rent: 11000, status: 'available' } }),
  op('set', 'units', 'U-1', 4, 'W-2', { fields: { note: 'painted' }, was: { note: null } })
];

test('history: when, which window, field before → after, in stamp order whatever the log\'s order', () => {
  const log = [example[3], 'junk', example[1], example[0], example[2], example[1], op('set', 'units', 'U-2', 1, 'W-1', { fields: { rent: 1 } })];
  assert.deepEqual(recordHistory(log, 'units', 'U-1'), [
    { stamp: at(1), when: T + 1, device: 'W-1', kind: 'set', changes: [{ field: 'rent', before: 10000, after: 11000 }] },
    { stamp: at(2, 'W-2'), when: T + 2, device: 'W-2', kind: 'set', changes: [{ field: 'rent', before: 11000, after: 12000 }, { field: 'status', before: 'available', after: 'occupied' }] },
    { stamp: at(3), when: T + 3, device: 'W-1', kind: 'delete', changes: [{ field: 'rent', before: 12000, after: null }, { field: 'status', before: 'occupied', after: null }] },
    { stamp: at(4, 'W-2'), when: T + 4, device: 'W-2', kind: 'set', changes: [{ field: 'note', before: null, after: 'painted' }], setAside: true }
  ]);
  assert.deepEqual(recordHistory(log, 'units', 'U-9'), []);
});

test('a deleted record comes back as it was, with the edits kept aside since, and its history says so', () => {
  const doc = { units: [structuredClone(U1), { id: 'U-2' }] };
  const meta = emptyMeta();
  applyOperations(doc, meta, example);
  const { ops, problem } = restoreDeleted(example, meta, 'units', 'U-1', at(10, 'W-3'));
  assert.equal(problem, null);
  assert.deepEqual(ops, [op('create', 'units', 'U-1', 10, 'W-3', { fields: { rent: 12000, status: 'occupied', note: 'painted' } })]);
  applyOperations(doc, meta, ops);
  assert.deepEqual(doc.units, [{ id: 'U-2' }, { id: 'U-1', rent: 12000, status: 'occupied', note: 'painted' }]);
  const restored = recordHistory([...example, ...ops], 'units', 'U-1').at(-1);
  assert.deepEqual([restored.kind, restored.device, restored.changes.length], ['restore', 'W-3', 3]);
  assert.equal(restoreDeleted([...example, ...ops], meta, 'units', 'U-1', at(11)).problem, 'not deleted');
});

test('restore: from the operations before the delete when the delete does not say, and refused when nothing does', () => {
  const created = op('create', 'leases', 'L-1', 1, 'W-1', { fields: { unit: 'A-1', rent: 5 } });
  const edited = op('set', 'leases', 'L-1', 2, 'W-2', { fields: { rent: 6, note: null } });
  const bare = op('delete', 'leases', 'L-1', 3, 'W-1');
  const doc = { leases: [] };
  const meta = emptyMeta();
  applyOperations(doc, meta, [created, edited, bare]);
  assert.deepEqual(restoreDeleted([created, edited, bare], meta, 'leases', 'L-1', at(5)).ops[0].fields, { unit: 'A-1', rent: 6 });
  assert.deepEqual(restoreDeleted([bare], meta, 'leases', 'L-1', at(5)), { ops: [], problem: 'unknown' });
  assert.equal(restoreDeleted([], emptyMeta(), 'leases', 'L-1', at(5)).problem, 'not deleted');
});

test('compaction drops history older than a year, but not money while its record is there, nor a deleted record\'s last delete', () => {
  const now = T + 2 * YEAR_MS;
  const old = 1000;
  const recent = 2 * YEAR_MS - 1000;
  const cases = [
    ['an old edit of a unit', op('set', 'units', 'U-1', old, 'W-1', { fields: { rent: 1 } }), false],
    ['a recent edit of a unit', op('set', 'units', 'U-1', recent, 'W-1', { fields: { rent: 2 } }), true],
    ['an old payment that is there', op('create', 'payments', 'P-1', old, 'W-1', { fields: { paid: 1 } }), true],
    ['an old bill edit', op('set', 'utilities', 'B-1', old, 'W-1', { fields: { gas: 1 } }), true],
    ['an old expense', op('create', 'expenses', 'E-1', old, 'W-1', { fields: { amount: 1 } }), true],
    ['an old payment since deleted', op('create', 'payments', 'P-2', old, 'W-1', { fields: { paid: 1 } }), false],
    ['an earlier delete of it', op('delete', 'payments', 'P-2', old + 1, 'W-1'), false],
    ['its last delete', op('delete', 'payments', 'P-2', old + 3, 'W-2', { was: { paid: 1 } }), true],
    ['its restore, since deleted again', op('create', 'payments', 'P-2', old + 2, 'W-1', { fields: { paid: 1 } }), false],
    ['an old settlement of a lease', op('set', 'leases', 'L-1', old, 'W-1', { fields: { status: 'ended', settlement: { refund: 5 } } }), true],
    ['an old note on a lease', op('set', 'leases', 'L-1', old + 1, 'W-1', { fields: { note: 'x' } }), false],
    ['an operation the snapshot has not seen', op('set', 'units', 'U-7', old, 'W-1', { fields: { rent: 1 } }), true],
    ['a malformed one', { op: 'set', collection: 'units' }, false]
  ];
  const meta = emptyMeta();
  const doc = { units: [{ id: 'U-1' }], leases: [{ id: 'L-1' }], utilities: [{ id: 'B-1' }] };
  applyOperations(doc, meta, cases.map(([, o]) => o).filter((o) => o.id !== 'U-7'));
  const log = cases.map(([, o]) => o);
  const { log: kept, dropped } = compactLog(log, meta, now);
  for (const [name, o, stays] of cases) assert.equal(kept.includes(o), stays, name);
  assert.equal(dropped, cases.filter(([, , stays]) => !stays).length);
  assert.deepEqual(restoreDeleted(kept, meta, 'payments', 'P-2', at(recent)).ops[0].fields, { paid: 1 });
  assert.deepEqual(compactLog(log, meta, now, () => false).log.filter((o) => o.collection === 'payments' && o.op === 'create'), []);
});

test('money operations: payments, bills and expenses; on leases, the writes of money fields', () => {
  const cases = [
    [{ op: 'delete', collection: 'payments' }, true], [{ op: 'set', collection: 'expenses', fields: { note: 'x' } }, true],
    [{ op: 'set', collection: 'leases', fields: { deposit: 1 } }, true], [{ op: 'create', collection: 'leases', fields: { monthlyRent: 1, unit: 'A' } }, true],
    [{ op: 'set', collection: 'leases', fields: { moveInReceipt: {} } }, true], [{ op: 'set', collection: 'leases', fields: { witness1: 'x' } }, false],
    [{ op: 'delete', collection: 'leases' }, false], [{ op: 'set', collection: 'units', fields: { rent: 1 } }, false]
  ];
  for (const [o, money] of cases) assert.equal(isMoneyOperation(o), money, JSON.stringify(o));
});
