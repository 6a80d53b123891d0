// Changes read off the document: whatever an action did in place, its operations applied to the
// document as it was give the document as it is, and another window's edits of other fields stay.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { applyOperations, emptyMeta } from '../../webapp/src/logic/apply-ops.js';
import { changeOperations, changedMembers, shadowOf } from '../../webapp/src/logic/change-operations.js';
import { startClock, tick } from '../../webapp/src/logic/hlc.js';
import { trackChanges } from '../../webapp/src/logic/change-tracker.js';

function stamper(device) {
  let clock = startClock(device);
  let now = 1_800_000_000_000;
  return () => {
    const next = tick(clock, now++);
    clock = next.clock;
    return next.stamp;
  };
}

const base = () => ({
  settings: { name: 'House' },
  tenants: [{ id: 'T-1', name: 'Rahim', phone: '017' }, { id: 'T-2', name: 'Karim', phone: '018' }, { note: 'no id' }],
  units: [{ id: 'U-1', unit: '1A', rent: 10000 }],
  payments: []
});

test('each kind of change in place becomes its operation', () => {
  const cases = [
    ['a field set', (doc) => { doc.tenants[0].phone = '019'; }, [['set', 'tenants', 'T-1', { phone: '019' }]]],
    ['a field taken off', (doc) => { delete doc.units[0].rent; }, [['set', 'units', 'U-1', { rent: null }]]],
    ['a record added', (doc) => { doc.payments.push({ id: 'P-1', paid: 500 }); }, [['create', 'payments', 'P-1', { paid: 500 }]]],
    ['a record removed', (doc) => { doc.tenants.splice(1, 1); }, [['delete', 'tenants', 'T-2', undefined]]],
    ['a collection the document lacked', (doc) => { doc.notices = [{ id: 'N-1', title: 'Water' }]; }, [['create', 'notices', 'N-1', { title: 'Water' }]]],
    ['nothing', () => {}, []],
    ['an entry without id', (doc) => { doc.tenants[2].note = 'still none'; }, []]
  ];
  for (const [name, change, expected] of cases) {
    const doc = base();
    const shadow = shadowOf(doc);
    change(doc);
    const ops = changeOperations(shadow, doc, stamper('W1'));
    assert.deepEqual(ops.map((op) => [op.op, op.collection, op.id, op.fields]), expected, name);
    assert.deepEqual(changeOperations(shadow, doc, stamper('W1')), [], `${name}: read once`);
  }
});

test('a deletion keeps the record as it was, for its history', () => {
  const doc = base();
  const shadow = shadowOf(doc);
  doc.tenants[0].phone = '019';
  doc.tenants.shift();
  const [op] = changeOperations(shadow, doc, stamper('W1'));
  assert.deepEqual([op.op, op.was], ['delete', { name: 'Rahim', phone: '017' }]);
});

test('the settings and other members beside the collections are compared whole', () => {
  assert.deepEqual(changedMembers(base(), { ...base(), settings: { name: 'Villa' } }), { settings: { name: 'Villa' } });
  assert.deepEqual(changedMembers(base(), { ...base(), settings: { name: 'House' } }), {});
  assert.deepEqual(changedMembers({ ...base(), theme: 'x' }, base()), { theme: undefined });
});

const fieldArb = fc.constantFrom('name', 'phone', 'note', 'rent');
const valueArb = fc.oneof(fc.string({ maxLength: 4 }), fc.integer(), fc.constant(null));
const editArb = fc.oneof(
  fc.record({ kind: fc.constant('set'), at: fc.nat(), field: fieldArb, value: valueArb }),
  fc.record({ kind: fc.constant('add'), id: fc.constantFrom('T-3', 'T-4', 'T-5'), value: valueArb }),
  fc.record({ kind: fc.constant('remove'), at: fc.nat() })
);

function edit(doc, step) {
  const list = doc.tenants.filter((record) => typeof record.id === 'string');
  if (step.kind === 'add') {
    if (!list.some((record) => record.id === step.id)) doc.tenants.push({ id: step.id, name: step.value });
    return;
  }
  if (list.length === 0) return;
  const record = list[step.at % list.length];
  if (step.kind === 'remove') doc.tenants.splice(doc.tenants.indexOf(record), 1);
  else if (step.value === null) delete record[step.field];
  else record[step.field] = step.value;
}

// A field holding null reads as absent, as the operations carry it.
const withIds = (doc) => doc.tenants.filter((record) => typeof record.id === 'string')
  .map((record) => JSON.stringify(Object.keys(record).filter((key) => record[key] !== null).sort().map((key) => [key, record[key]])))
  .sort();

test('the operations of any edits, applied to the document as it was, give the document as it is', () => {
  fc.assert(fc.property(fc.array(fc.array(editArb, { maxLength: 4 }), { maxLength: 6 }), (changes) => {
    const doc = base();
    const shadow = shadowOf(doc);
    const elsewhere = base();
    const meta = emptyMeta();
    const next = stamper('W1');
    for (const steps of changes) {
      for (const step of steps) edit(doc, step);
      applyOperations(elsewhere, meta, changeOperations(shadow, doc, next));
    }
    assert.deepEqual(withIds(elsewhere), withIds(doc));
  }));
});

test('applied where another window changed other fields, both changes stand', () => {
  const mine = base();
  const shadow = shadowOf(mine);
  mine.tenants[0].name = 'Rahim Uddin';
  const theirs = base();
  theirs.tenants[0].phone = '019';
  const meta = emptyMeta();
  applyOperations(theirs, meta, changeOperations(shadowOf(base()), theirs, stamper('W2')));
  applyOperations(theirs, meta, changeOperations(shadow, mine, stamper('W1')));
  assert.deepEqual(theirs.tenants[0], { id: 'T-1', name: 'Rahim Uddin', phone: '019' });
});

// The same edits made through the change tracker's view: its operations, applied to the document as
// it was, give the document as it is, and the document holds no proxy.
test('edits through the tracker\'s view give the operations that make the document what it became', () => {
  fc.assert(fc.property(fc.array(fc.array(editArb, { maxLength: 4 }), { maxLength: 6 }), (changes) => {
    const doc = base();
    const elsewhere = base();
    const meta = emptyMeta();
    const next = stamper('W1');
    for (const steps of changes) {
      const tracker = trackChanges(doc);
      for (const step of steps) edit(tracker.view, step);
      applyOperations(elsewhere, meta, tracker.finish(next).ops);
    }
    assert.deepEqual(withIds(elsewhere), withIds(doc));
    assert.deepEqual(structuredClone(doc), JSON.parse(JSON.stringify(doc)));
  }));
});

test('the tracker sees writes deep in a record, whole lists put in place, and the settings', () => {
  const doc = { ...base(), leases: [{ id: 'L-1', rentChanges: [{ from: '2026-01', rent: 10000 }] }] };
  const tracker = trackChanges(doc);
  const view = tracker.view;
  view.leases[0].rentChanges.push({ from: '2027-01', rent: 11000 });
  view.tenants = view.tenants.filter((tenant) => tenant.id !== 'T-2');
  view.units.push({ ...view.units[0], id: 'U-2' });
  view.settings.name = 'Villa';
  const { ops, members } = tracker.finish(stamper('W1'));
  assert.deepEqual(ops.map((op) => [op.op, op.collection, op.id]), [
    ['create', 'units', 'U-2'], ['delete', 'tenants', 'T-2'], ['set', 'leases', 'L-1']
  ]);
  assert.deepEqual(ops.find((op) => op.collection === 'leases').fields.rentChanges.length, 2);
  assert.deepEqual(members, { settings: { name: 'Villa' } });
  assert.doesNotThrow(() => structuredClone(doc));
});

test('a record the change added is read back as itself, so it can be found by identity', () => {
  const doc = base();
  const tracker = trackChanges(doc);
  const payment = { id: 'P-1', paid: 500 };
  tracker.view.payments.push(payment);
  assert.ok(tracker.view.payments.includes(payment));
  payment.receiptFigures = { received: 500 };
  const { ops } = tracker.finish(stamper('W1'));
  assert.deepEqual(ops.map((op) => [op.op, op.fields]), [['create', { paid: 500, receiptFigures: { received: 500 } }]]);
});
