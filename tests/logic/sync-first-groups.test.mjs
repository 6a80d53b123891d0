// The records a device brings into sync, cut into groups an envelope can hold, the sample left out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { recordsAsGroups, splitGroup } from '../../webapp/src/logic/sync-first-groups.js';
import { sampleDocument, emptyDocument } from '../../webapp/src/logic/seed.js';

function stamps() {
  let n = 0;
  return () => `${String(1765886400000 + n++).padStart(15, '0')}:0000:DEV-1`;
}

test('groups keep every operation once, in order, each under the size given', () => {
  const ops = Array.from({ length: 50 }, (_, i) => ({ op: 'create', collection: 'units', id: `U-${i}`, fields: { unit: 'x'.repeat(i * 10) } }));
  for (const max of [1, 200, 2000, 1e9]) {
    const groups = splitGroup({ ops, members: {} }, max);
    assert.deepEqual(groups.flatMap((group) => group.ops), ops, `max ${max}`);
    for (const group of groups) {
      assert.ok(group.ops.length === 1 || JSON.stringify(group.ops).length <= max + group.ops.length + 2, `max ${max}`);
    }
  }
  assert.deepEqual(splitGroup({ ops: [], members: {} }), []);
  assert.deepEqual(splitGroup({ ops: [], members: { a: { value: 1, stamp: 's' } } }), [{ ops: [], members: { a: { value: 1, stamp: 's' } } }]);
});

test('a joining device leaves the sample behind; own records go as creates', () => {
  const doc = sampleDocument();
  assert.deepEqual(recordsAsGroups(doc, stamps()), []);
  const own = emptyDocument();
  own.units.push({ id: 'U-OWN', unit: '7B', rent: 9000 });
  doc.units.push({ id: 'U-MINE', unit: '9C', rent: 8000 });
  assert.deepEqual(recordsAsGroups(own, stamps()).flatMap((g) => g.ops.map((op) => [op.op, op.id])), [['create', 'U-OWN']]);
  assert.deepEqual(recordsAsGroups(doc, stamps()).flatMap((g) => g.ops.map((op) => op.id)), ['U-MINE']);
  assert.ok(doc.units.some((unit) => unit.sample), 'the document itself is left as it was');
  assert.equal(recordsAsGroups(doc, stamps(), { withSample: true }).flatMap((g) => g.ops).length,
    ['properties', 'units', 'tenants', 'leases', 'payments', 'utilities', 'vehicles', 'maintenance', 'visitors', 'expenses', 'notices']
      .reduce((sum, name) => sum + (doc[name] || []).length, 0), 'the first device sends the sample too');
});
