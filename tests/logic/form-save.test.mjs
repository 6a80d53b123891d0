// A form saves only what the person changed; another window's changes meanwhile stay, and the window
// whose value lost learns which field and what it was.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { applyOperations, emptyMeta } from '../../webapp/src/logic/apply-ops.js';
import { receive, startClock, tick } from '../../webapp/src/logic/hlc.js';
import { formSave, lostValues } from '../../webapp/src/logic/form-save.js';

const T = Date.parse('2026-12-16T06:00:00Z');

function openWindow(device) {
  return { device, clock: startClock(device), doc: { units: [{ id: 'U-1', unit: 'A-1', rent: 10000, status: 'available', note: '' }] }, meta: emptyMeta() };
}

function save(window, id, fields, now) {
  const stamped = tick(window.clock, now);
  window.clock = stamped.clock;
  const op = { op: 'set', collection: 'units', id, fields, stamp: stamped.stamp, device: window.device };
  applyOperations(window.doc, window.meta, [op]);
  return op;
}

function take(window, ops, now) {
  for (const op of ops) window.clock = receive(window.clock, op.stamp, now).clock;
  return applyOperations(window.doc, window.meta, ops);
}

test('two windows edit one unit: each keeps the other\'s fields, the later rent stands, the loser is told', () => {
  const [first, second] = [openWindow('W-1'), openWindow('W-2')];
  const opened = structuredClone(first.doc.units[0]);
  const theirs = save(second, 'U-1', { rent: 12000, note: 'painted' }, T);
  take(first, [theirs], T + 5);
  const edited = { ...opened, rent: 11000, status: 'occupied' };
  const plan = formSave(opened, first.doc.units[0], edited);
  assert.deepEqual(plan, { fields: { rent: 11000, status: 'occupied' }, changedElsewhere: ['rent', 'note'], bothChanged: ['rent'], deletedElsewhere: false });
  const mine = save(first, 'U-1', plan.fields, T + 10);
  const report = take(second, [mine], T + 20);
  for (const window of [first, second]) assert.deepEqual(window.doc.units[0], { id: 'U-1', unit: 'A-1', rent: 11000, status: 'occupied', note: 'painted' });
  assert.deepEqual(lostValues(report, 'W-2'), [{ collection: 'units', id: 'U-1', field: 'rent', value: 12000, by: 'W-1' }]);
  assert.deepEqual(lostValues(report, 'W-1'), []);
});

test('a change that arrives after a later one on the same field is reported as lost to its writer', () => {
  const [first, second] = [openWindow('W-1'), openWindow('W-2')];
  const early = save(first, 'U-1', { rent: 11000 }, T);
  save(second, 'U-1', { rent: 12000 }, T + 10);
  const report = take(second, [early], T + 20);
  assert.equal(second.doc.units[0].rent, 12000);
  assert.deepEqual(lostValues(report, 'W-1'), [{ collection: 'units', id: 'U-1', field: 'rent', value: 11000, by: 'W-2' }]);
});

test('a form whose record another window deleted says so', () => {
  const opened = { id: 'U-1', rent: 1 };
  assert.deepEqual(formSave(opened, null, { ...opened, rent: 2 }), { fields: { rent: 2 }, changedElsewhere: [], bothChanged: [], deletedElsewhere: true });
});
