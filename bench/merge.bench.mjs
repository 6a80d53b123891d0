// Merging 1,000 operations from another window into the large document (1,000 units, tenants and
// leases, 24,000 payments and bills), with the rules that span records checked after, next to a
// structuredClone of the same document (the least a window does to take another's copy), in node.
// Twice: on the document as earlier versions stored it (every record from before the operations),
// and after a year of operations (half the payments and bills created through them, so the new
// records are ordered by their stamps). Goal: the merge with its checks within 50 ms. On a machine
// shared with other work the wall time says little, so the processor time of the merge is printed too.
import { applyOperations, emptyMeta } from '../webapp/src/logic/apply-ops.js';
import { formatStamp } from '../webapp/src/logic/hlc.js';
import { createOperation } from '../webapp/src/logic/operations.js';
import { recordConflicts } from '../webapp/src/logic/record-rules.js';
import { cloneSeed } from '../webapp/src/logic/seed.js';
import { largeDocument } from './lib/large-document.mjs';

const ROUNDS = 9;
const GOAL_MS = 50;
const START = Date.parse('2026-12-16T06:00:00Z');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// What another window sends over a busy stretch: receipts taken and corrected, bills entered,
// leases and units edited, a few records deleted.
function otherWindowOperations(doc, from) {
  let tick = 0;
  const stamp = () => formatStamp(from + tick++, 0, 'W-2');
  const ops = [];
  const set = (collection, id, fields) => ops.push({ op: 'set', collection, id, fields, stamp: stamp(), device: 'W-2' });
  for (let i = 0; i < 200; i++) {
    const lease = doc.leases[i * 5];
    ops.push(createOperation('payments', { id: `RC-N${i}`, tenantId: lease.tenantId, tenant: lease.tenant, unit: lease.unit, month: '2026-12', date: '2026-12-04', rent: lease.monthlyRent, service: 1000, utility: 0, other: 0, discount: 0, paid: lease.monthlyRent + 1000, method: 'নগদ', note: '', serial: 100000 + i }, stamp()));
  }
  for (let i = 0; i < 150; i++) {
    const bill = doc.utilities[i * 7];
    ops.push(createOperation('utilities', { ...bill, id: `UB-N${i}`, month: '2026-12' }, stamp()));
  }
  for (let i = 0; i < 400; i++) set('payments', doc.payments[(i * 59) % doc.payments.length].id, { paid: 9000 + i, note: 'সংশোধিত' });
  for (let i = 0; i < 120; i++) set('leases', doc.leases[(i * 7) % 1000].id, { monthlyRent: 12000 + i, witness2: 'সাক্ষী' });
  for (let i = 0; i < 80; i++) set('units', doc.units[(i * 11) % 1000].id, { note: `রং ${i}` });
  for (let i = 0; i < 50; i++) ops.push({ op: 'delete', collection: 'visitors', id: doc.visitors[i * 13].id, stamp: stamp(), device: 'W-2' });
  return ops;
}

// The large document after a year of operations: the second half of payments and bills created
// through them, with their clocks.
function afterAYear(doc) {
  const meta = emptyMeta();
  const kept = { ...doc, payments: doc.payments.slice(0, 12000), utilities: doc.utilities.slice(0, 12000) };
  let tick = 0;
  const made = [...doc.payments.slice(12000).map((p) => createOperation('payments', p, formatStamp(START - 1e9 + tick++, 0, 'W-1'))),
    ...doc.utilities.slice(12000).map((u) => createOperation('utilities', u, formatStamp(START - 1e9 + tick++, 0, 'W-1')))];
  const report = applyOperations(kept, meta, made);
  if (report.applied !== 24000 || kept.payments.length !== 24000) throw new Error('the year of operations did not apply');
  return { doc: kept, meta };
}

function measure(base, baseMeta, ops) {
  const before = recordConflicts(base).length;
  const result = { reference: [], merge: [], checked: [], cpu: [] };
  for (let round = 0; round < ROUNDS + 2; round++) {
    let started = performance.now();
    const doc = structuredClone(base);
    const reference = performance.now() - started;
    const meta = structuredClone(baseMeta);
    const cpuBefore = process.cpuUsage();
    started = performance.now();
    const report = applyOperations(doc, meta, ops);
    const merge = performance.now() - started;
    const conflicts = recordConflicts(doc);
    const checked = performance.now() - started;
    const cpu = process.cpuUsage(cpuBefore);
    if (report.applied !== ops.length || report.skipped.length) throw new Error('operations refused');
    if (doc.payments.length !== base.payments.length + 200 || conflicts.length !== before) throw new Error('unexpected merge result');
    if (round < 2) continue;
    result.reference.push(reference);
    result.merge.push(merge);
    result.checked.push(checked);
    result.cpu.push((cpu.user + cpu.system) / 1000);
  }
  return result;
}

const large = largeDocument(cloneSeed());
const ops = otherWindowOperations(large, START);
const year = afterAYear(large);
const line = (label, value, bare, goal) => console.log(
  `${label.padEnd(56)}${ms(value).padStart(10)}   structuredClone ${ms(bare).padStart(10)}   ${(value / bare).toFixed(2)}x` +
  (goal ? `   (goal ${GOAL_MS} ms: ${value <= GOAL_MS ? 'met' : 'NOT met'})` : ''));
console.log(`large document: ${(JSON.stringify(large).length / 1e6).toFixed(1)} MB as JSON; ${ops.length} operations from another window`);
for (const [name, base, meta] of [['as stored', large, emptyMeta()], ['after a year of operations', year.doc, year.meta]]) {
  const times = measure(base, meta, ops);
  line(`merge (${name}):`, median(times.merge), median(times.reference));
  line(`merge and rules checked (${name}):`, median(times.checked), median(times.reference), true);
  console.log(`${''.padEnd(56)}${ms(median(times.cpu)).padStart(10)}   of processor time (the machine's load aside; garbage collection included)`);
}
