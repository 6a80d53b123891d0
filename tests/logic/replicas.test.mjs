// Three to five windows or devices change one document at once and exchange their operations late,
// twice and out of order; in the end they hold the same document, every change kept or explained,
// and the same list of broken rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { applyOperations, emptyMeta } from '../../webapp/src/logic/apply-ops.js';
import { receive, startClock, tick } from '../../webapp/src/logic/hlc.js';
import { recordConflicts } from '../../webapp/src/logic/record-rules.js';
import { START, expectedState, fatesOf, intentArb, smallDocument } from './lib/operation-model.mjs';

const MINUTE = 60 * 1000;

const stepArb = fc.oneof(
  fc.record({ kind: fc.constant('change'), replica: fc.nat(4), intent: intentArb, twice: fc.boolean(), pause: fc.nat(3) }),
  fc.record({ kind: fc.constant('deliver'), replica: fc.nat(4), pick: fc.nat(), count: fc.integer({ min: 1, max: 4 }), keepCopy: fc.boolean() })
);

const scenarioArb = fc.record({
  replicas: fc.integer({ min: 3, max: 5 }),
  // Device clocks up to ten minutes off.
  skews: fc.array(fc.integer({ min: -10 * MINUTE, max: 10 * MINUTE }), { minLength: 5, maxLength: 5 }),
  steps: fc.array(stepArb, { minLength: 10, maxLength: 120 }),
  seed: fc.nat()
});

function deliver(replica, ops, now) {
  for (const op of ops) {
    const seen = receive(replica.clock, op.stamp, now);
    assert.equal(seen.refused, undefined);
    replica.clock = seen.clock;
  }
  const report = applyOperations(replica.doc, replica.meta, ops, { now });
  assert.equal(report.skipped.length + report.held.length, 0);
}

function run({ replicas: count, skews, steps, seed }) {
  const replicas = Array.from({ length: count }, (_, i) => ({
    doc: smallDocument(), meta: emptyMeta(), clock: startClock(`W-${i + 1}`), inbox: [], skew: skews[i]
  }));
  const made = [];
  let time = START;
  let random = seed;
  const next = (n) => { random = (random * 1103515245 + 12345) % 2147483648; return random % n; };
  for (const step of steps) {
    const replica = replicas[step.replica % count];
    const now = time + replica.skew;
    if (step.kind === 'change') {
      time += step.pause;
      const stamped = tick(replica.clock, now);
      replica.clock = stamped.clock;
      const op = { ...step.intent, stamp: stamped.stamp, device: replica.clock.device };
      made.push(op);
      applyOperations(replica.doc, replica.meta, [op], { now });
      for (const other of replicas) {
        if (other === replica) continue;
        other.inbox.push(op);
        if (step.twice) other.inbox.push(op);
      }
    } else if (replica.inbox.length > 0) {
      const batch = [];
      for (let k = 0; k < step.count && replica.inbox.length > 0; k++) {
        const at = (step.pick + k) % replica.inbox.length;
        batch.push(replica.inbox[at]);
        if (!step.keepCopy) replica.inbox.splice(at, 1);
      }
      deliver(replica, batch, now);
    }
  }
  // Everything still on its way arrives, in an order of its own for each replica.
  for (const replica of replicas) {
    const left = replica.inbox.splice(0);
    while (left.length) deliver(replica, left.splice(next(left.length), 1 + next(3)), time + replica.skew);
  }
  return { replicas, made };
}

test('replicas exchanging operations late, twice and out of order end identical, every change kept or explained', () => {
  fc.assert(fc.property(scenarioArb, (scenario) => {
    const { replicas, made } = run(scenario);
    const [first, ...others] = replicas;
    for (const replica of others) {
      assert.deepStrictEqual(replica.doc, first.doc);
      assert.deepStrictEqual(replica.meta, first.meta);
    }
    const expected = expectedState(smallDocument(), made);
    assert.deepStrictEqual(first.doc, expected.doc);
    assert.deepStrictEqual(first.meta, expected.meta);
    for (const op of made) assert.ok(!fatesOf(op, first.doc, first.meta).includes('lost'), JSON.stringify(op));
    const conflicts = recordConflicts(first.doc);
    for (const replica of others) assert.deepStrictEqual(recordConflicts(replica.doc), conflicts);
  }), { numRuns: 300 });
});

test('two windows letting one flat at once keep both leases, and both list the conflict', () => {
  const doc = () => ({ units: [{ id: 'U-1', unit: 'A-1', status: 'available' }], leases: [] });
  const windows = ['W-1', 'W-2'].map((device) => ({ device, doc: doc(), meta: emptyMeta() }));
  const ops = windows.map((w, i) => [
    { op: 'create', collection: 'leases', id: `L-${i + 1}`, fields: { unitId: 'U-1', unit: 'A-1', status: 'active', agreementNo: `AGR-${i + 1}`, tenant: `T${i + 1}` } },
    { op: 'set', collection: 'units', id: 'U-1', fields: { status: 'occupied' } }
  ].map((op, k) => {
    const stamp = tick({ wall: START, counter: k, device: w.device }, START).stamp;
    return { ...op, stamp, device: w.device };
  }));
  windows.forEach((w, i) => applyOperations(w.doc, w.meta, ops[i]));
  windows.forEach((w, i) => applyOperations(w.doc, w.meta, ops[1 - i]));
  for (const w of windows) {
    assert.deepEqual(w.doc.leases.map((lease) => lease.id), ['L-1', 'L-2']);
    assert.deepEqual(recordConflicts(w.doc).map(({ kind, ids }) => [kind, ids]), [['two-active-leases', ['L-1', 'L-2']]]);
  }
  assert.deepStrictEqual(windows[0].doc, windows[1].doc);
});
