// The merge: operations applied in any order, any number of times, give one document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { applyOperations, emptyMeta, setAsideEdits } from '../../webapp/src/logic/apply-ops.js';
import { MAX_AHEAD_MS, formatStamp } from '../../webapp/src/logic/hlc.js';
import { START, expectedState, fatesOf, smallDocument, stampedOpsArb } from './lib/operation-model.mjs';

const at = (ms, device = 'DEV-A') => formatStamp(START + ms, 0, device);
const set = (id, fields, ms, device = 'DEV-A') => ({ op: 'set', collection: 'units', id, fields, stamp: at(ms, device), device });
const create = (id, fields, ms, device = 'DEV-A') => ({ op: 'create', collection: 'units', id, fields, stamp: at(ms, device), device });
const remove = (id, ms, device = 'DEV-A') => ({ op: 'delete', collection: 'units', id, stamp: at(ms, device), device });

function applied(ops, doc = { units: [{ id: 'U-1', rent: 10000, status: 'available' }] }, options) {
  const meta = emptyMeta();
  const report = applyOperations(doc, meta, ops, options);
  return { doc, meta, report };
}

function permutations(list) {
  if (list.length <= 1) return [list];
  return list.flatMap((item, i) => permutations([...list.slice(0, i), ...list.slice(i + 1)]).map((rest) => [item, ...rest]));
}

test('the worked example: every order gives the same document, the delete winning and the later edit kept aside', () => {
  const ops = [set('U-1', { rent: 11000 }, 1), set('U-1', { rent: 12000, status: 'occupied' }, 2, 'DEV-B'), remove('U-1', 3), set('U-1', { note: 'painted' }, 4, 'DEV-B')];
  const results = permutations(ops).map((order) => applied(order));
  for (const { doc, meta } of results) {
    assert.deepEqual(doc, { units: [] });
    assert.deepEqual(meta, { records: { units: { 'U-1': { created: '', deleted: at(3), fields: {}, aside: { note: { value: 'painted', stamp: at(4, 'DEV-B') } } } } } });
  }
  assert.deepEqual(setAsideEdits(results[0].meta), [{ collection: 'units', id: 'U-1', field: 'note', value: 'painted', stamp: at(4, 'DEV-B') }]);
});

test('per record and field: what stands after each list of operations, in the order given and reversed', () => {
  const U1 = { id: 'U-1', rent: 10000, status: 'available' };
  const cases = [
    ['a set on a record from before the operations', [set('U-1', { rent: 11000 }, 1)], [{ ...U1, rent: 11000 }]],
    ['the later of two edits of one field stands', [set('U-1', { rent: 11000 }, 2, 'DEV-B'), set('U-1', { rent: 12000 }, 1)], [{ ...U1, rent: 11000 }]],
    ['equal times: the device decides', [set('U-1', { rent: 11000 }, 1, 'DEV-B'), set('U-1', { rent: 12000 }, 1, 'DEV-A')], [{ ...U1, rent: 11000 }]],
    ['edits of different fields both stand', [set('U-1', { rent: 11000 }, 1), set('U-1', { status: 'occupied' }, 1, 'DEV-B')], [{ ...U1, rent: 11000, status: 'occupied' }]],
    ['null takes a field off', [set('U-1', { status: null }, 1)], [{ id: 'U-1', rent: 10000 }]],
    ['a delete wins over an older edit', [set('U-1', { rent: 11000 }, 1), remove('U-1', 2)], []],
    ['a newer edit does not bring a deleted record back', [remove('U-1', 1), set('U-1', { rent: 11000 }, 2)], []],
    ['a create newer than the delete brings it back', [remove('U-1', 1), create('U-1', { rent: 9 }, 2)], [{ id: 'U-1', rent: 9 }]],
    ['an edit arriving before its create waits for it',
      [set('U-2', { rent: 5 }, 2), create('U-2', { unit: 'B', rent: 1 }, 1)], [U1, { id: 'U-2', unit: 'B', rent: 5 }]],
    ['of two creates of one id the later is the record; edits between them are outdated',
      [create('U-2', { unit: 'B', rent: 1, note: 'n' }, 1), set('U-2', { rent: 2 }, 2), create('U-2', { unit: 'C' }, 3, 'DEV-B')], [U1, { id: 'U-2', unit: 'C' }]],
    ['an edit newer than a create survives the create arriving late',
      [set('U-1', { rent: 7 }, 3), create('U-1', { unit: 'Z', rent: 1 }, 2)], [{ id: 'U-1', unit: 'Z', rent: 7 }]],
    ['an older delete does not remove a re-created record', [create('U-1', { rent: 3 }, 2), remove('U-1', 1)], [{ id: 'U-1', rent: 3 }]]
  ];
  for (const [name, ops, expected] of cases) {
    for (const order of [ops, [...ops].reverse()]) assert.deepEqual(applied(order).doc.units, expected, name);
  }
});

test('records keep their place: the earlier ones first as stored, the new ones by their create\'s stamp', () => {
  const doc = () => ({ units: [{ id: 'A' }, 'odd entry', { id: 'B' }, { id: 'C' }] });
  const ops = [create('N-2', {}, 5, 'DEV-B'), create('N-1', {}, 4), set('B', { rent: 1 }, 6), create('A', { rent: 2 }, 7), remove('N-2', 8), create('N-2', { rent: 3 }, 9)];
  for (const order of permutations(ops.slice(0, 4)).map((first) => [...first, ...ops.slice(4)])) {
    assert.deepEqual(applied(order, doc()).doc.units.map((r) => r.id ?? r), ['odd entry', 'B', 'C', 'N-1', 'A', 'N-2']);
  }
});

test('what a batch did is reported: changed records, values that lost, edits kept aside and refused operations', () => {
  const { report, doc } = applied([set('U-1', { rent: 12000 }, 2, 'DEV-B'), set('U-1', { rent: 11000, status: 'x' }, 1), 'junk',
    { ...set('U-1', { rent: 1 }, 3), device: 'DEV-Z' }, remove('U-9', 4), set('U-9', { rent: 1 }, 5)]);
  assert.deepEqual(doc.units, [{ id: 'U-1', rent: 12000, status: 'x' }]);
  assert.deepEqual(report.changed, [{ collection: 'units', id: 'U-1' }]);
  assert.deepEqual(report.overwritten.map((o) => [o.field, o.before, o.after, o.beforeStamp]),
    [['rent', 10000, 12000, ''], ['status', 'available', 'x', '']]);
  assert.deepEqual(report.outdated, [{ collection: 'units', id: 'U-1', op: 'set', stamp: at(1), reason: 'overwritten', field: 'rent', value: 11000, winner: at(2, 'DEV-B') }]);
  assert.deepEqual(report.setAside.map((o) => [o.id, o.field, o.value, o.waiting]), [['U-9', 'rent', 1, false]]);
  assert.deepEqual(report.skipped.map((s) => s.reason), ['not an object', 'device: not the stamp\'s']);
  assert.equal(report.applied, 4);
  assert.equal(report.latestStamp, at(5));
});

test('bad input never throws and changes nothing it should not', () => {
  const cases = [
    ['no document', null, emptyMeta(), []],
    ['no meta', { units: [] }, null, []],
    ['ops not a list', { units: [] }, emptyMeta(), 'x'],
    ['a collection that is no list', { units: 'x' }, emptyMeta(), [set('U-1', { rent: 1 }, 1)]]
  ];
  for (const [name, doc, meta, ops] of cases) {
    const before = structuredClone(doc);
    const report = applyOperations(doc, meta, ops);
    assert.equal(report.applied, 0, name);
    assert.ok(report.skipped.length > 0, name);
    assert.deepEqual(doc, before, name);
  }
  const { doc } = applied([create('U-5', { rent: 1 }, 1)], {});
  assert.deepEqual(doc, { units: [{ id: 'U-5', rent: 1 }] }, 'a missing collection is made');
});

test('an operation stamped more than a day ahead is held back and applied when its time comes', () => {
  const doc = { units: [{ id: 'U-1', rent: 1 }] };
  const meta = emptyMeta();
  const future = set('U-1', { rent: 2 }, MAX_AHEAD_MS + 1000);
  let report = applyOperations(doc, meta, [future, future], { now: START });
  assert.deepEqual([report.applied, report.held.length, meta.held.length, doc.units[0].rent], [0, 2, 1, 1]);
  report = applyOperations(doc, meta, [], { now: START + 500 });
  assert.deepEqual([report.applied, meta.held.length, doc.units[0].rent], [0, 1, 1]);
  report = applyOperations(doc, meta, [], { now: START + 1000 });
  assert.deepEqual([report.applied, meta.held, doc.units[0].rent], [1, undefined, 2]);
});

test('the document shares no object with the operations', () => {
  const op = create('U-2', { meters: ['E-1'], settlement: { refund: 1 } }, 1);
  const { doc } = applied([op]);
  op.fields.meters.push('G-1');
  op.fields.settlement.refund = 2;
  assert.deepEqual(doc.units[1], { id: 'U-2', meters: ['E-1'], settlement: { refund: 1 } });
});

const shuffled = (list, seed) => list.map((item, i) => [((i + 1) * 7919 * (seed + 1)) % 104729, item]).sort((a, b) => a[0] - b[0]).map(([, item]) => item);

test('any order, any duplicates, any batches: the document and clocks the rules say, with every operation kept or explained', () => {
  fc.assert(fc.property(stampedOpsArb, fc.nat(1000), fc.nat(5), (ops, seed, batches) => {
    const expected = expectedState(smallDocument(), ops);
    const doc = smallDocument();
    const meta = emptyMeta();
    const delivery = shuffled([...ops, ...ops.filter((_, i) => i % 3 === 0)], seed);
    const size = Math.max(1, Math.ceil(delivery.length / (batches + 1)));
    for (let i = 0; i < delivery.length; i += size) applyOperations(doc, meta, delivery.slice(i, i + size));
    assert.deepStrictEqual(doc, expected.doc);
    assert.deepStrictEqual(meta, expected.meta);
    for (const op of ops) assert.ok(!fatesOf(op, doc, meta).includes('lost'), JSON.stringify(op));
  }), { numRuns: 300 });
});

test('applying a batch twice changes nothing; a shuffled batch gives the same result', () => {
  fc.assert(fc.property(stampedOpsArb, fc.nat(1000), (ops, seed) => {
    const once = { doc: smallDocument(), meta: emptyMeta() };
    applyOperations(once.doc, once.meta, ops);
    const twice = structuredClone(once);
    const report = applyOperations(twice.doc, twice.meta, ops);
    assert.deepStrictEqual(twice, once);
    assert.deepEqual(report.changed, []);
    const other = { doc: smallDocument(), meta: emptyMeta() };
    applyOperations(other.doc, other.meta, shuffled(ops, seed));
    assert.deepStrictEqual(other, once);
  }), { numRuns: 200 });
});

test('a newer create of a record that is there reports the values it replaced', () => {
  const { report, doc } = applied([create('U-1', { rent: 1, note: 'n' }, 5, 'DEV-B')]);
  assert.deepEqual(doc.units, [{ id: 'U-1', rent: 1, note: 'n' }]);
  assert.deepEqual(report.overwritten.map((o) => [o.field, o.before, o.after, o.beforeStamp, o.stamp]),
    [['rent', 10000, 1, '', at(5, 'DEV-B')], ['status', 'available', null, '', at(5, 'DEV-B')], ['note', null, 'n', '', at(5, 'DEV-B')]]);
});
