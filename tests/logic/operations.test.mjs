// Operations as data: the check that refuses malformed ones, and what a form's save writes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatStamp } from '../../webapp/src/logic/hlc.js';
import {
  createOperation, deleteOperation, diffRecord, operationProblem, sameValue, setOperation
} from '../../webapp/src/logic/operations.js';

const STAMP = formatStamp(Date.parse('2026-12-16T06:00:00Z'), 3, 'DEV-A');
const good = { op: 'set', collection: 'units', id: 'U-1', fields: { rent: 12000 }, stamp: STAMP, device: 'DEV-A' };

test('well-formed operations of every kind pass', () => {
  const cases = [
    good,
    { ...good, op: 'create', fields: { unit: 'A-1', rent: 12000, meters: ['E-1'], settlement: { refund: 0 } } },
    { ...good, op: 'create', fields: {} },
    { ...good, fields: { note: null }, was: { note: 'old' } },
    { op: 'delete', collection: 'payments', id: 'RC-001', stamp: STAMP, device: 'DEV-A' },
    { op: 'delete', collection: 'payments', id: 'RC-001', was: { paid: 100 }, stamp: STAMP, device: 'DEV-A' }
  ];
  for (const op of cases) assert.equal(operationProblem(op), null, JSON.stringify(op));
});

test('malformed or hostile operations are refused with their reason', () => {
  const withProto = JSON.parse('{"__proto__": {"polluted": true}}');
  const cases = [
    [null, 'not an object'],
    [[good], 'not an object'],
    [{ ...good, extra: 1 }, 'unknown member extra'],
    [{ ...good, op: 'update' }, 'op: not create, set or delete'],
    [{ ...good, collection: 'settings' }, 'collection: not a list of the document'],
    [{ ...good, collection: '__proto__' }, 'collection: not a list of the document'],
    [{ ...good, id: '' }, 'id'],
    [{ ...good, id: 7 }, 'id'],
    [{ ...good, id: 'x'.repeat(101) }, 'id'],
    [{ ...good, id: 'U-1\n' }, 'id'],
    [{ ...good, id: 'constructor' }, 'id'],
    [{ ...good, stamp: '2026-12-16' }, 'stamp'],
    [{ ...good, device: 'DEV-B' }, 'device: not the stamp\'s'],
    [{ ...good, fields: {} }, 'fields: a set names at least one'],
    [{ ...good, fields: [1] }, 'fields: not an object'],
    [{ ...good, fields: { id: 'U-2' } }, 'fields: field name "id"'],
    [{ ...good, fields: withProto }, 'fields: field name "__proto__"'],
    [{ ...good, fields: { rent: Number.NaN } }, 'fields: value of rent'],
    [{ ...good, fields: { rent: undefined } }, 'fields: value of rent'],
    [{ ...good, fields: { when: new Date() } }, 'fields: value of when'],
    [{ ...good, fields: { deep: JSON.parse(`${'['.repeat(17)}1${']'.repeat(17)}`) } }, 'fields: value of deep'],
    [{ ...good, fields: { nested: { a: withProto } } }, 'fields: value of nested'],
    [{ ...good, op: 'delete', fields: { rent: 1 } }, 'fields: a delete names none'],
    [{ ...good, op: 'create', was: { rent: 1 } }, 'was: a create has no earlier values'],
    [{ ...good, was: 'old' }, 'was: not an object']
  ];
  for (const [op, reason] of cases) assert.equal(operationProblem(op), reason, JSON.stringify(op));
});

test('diffRecord gives the fields a form changed, compared by value', () => {
  const before = { id: 'L-1', rent: 12000, note: 'a', rentChanges: [{ from: '2026-01', rent: 12000 }], settlement: { refund: 5, due: 0 } };
  const cases = [
    ['nothing changed', { ...before }, {}],
    ['the same values in new objects, keys reordered', { ...before, rentChanges: [{ rent: 12000, from: '2026-01' }], settlement: { due: 0, refund: 5 } }, {}],
    ['one field', { ...before, rent: 13000 }, { rent: 13000 }],
    ['a text emptied', { ...before, note: '' }, { note: '' }],
    ['a field gone is null', { id: 'L-1', rent: 12000, note: 'a', rentChanges: before.rentChanges }, { settlement: null }],
    ['a new field', { ...before, moveOut: '2026-12-31' }, { moveOut: '2026-12-31' }],
    ['an array element changed', { ...before, rentChanges: [{ from: '2026-01', rent: 12500 }] }, { rentChanges: [{ from: '2026-01', rent: 12500 }] }],
    ['an array grew', { ...before, rentChanges: [...before.rentChanges, { from: '2027-01', rent: 13000 }] }, { rentChanges: [...before.rentChanges, { from: '2027-01', rent: 13000 }] }],
    ['a number that reads the same as text is a change', { ...before, rent: '12000' }, { rent: '12000' }],
    ['the id is never a field', { ...before, id: 'L-2' }, {}]
  ];
  for (const [name, after, expected] of cases) assert.deepEqual(diffRecord(before, after), expected, name);
  const changed = { ...before, settlement: { refund: 6, due: 0 } };
  const fields = diffRecord(before, changed);
  changed.settlement.refund = 7;
  assert.equal(fields.settlement.refund, 6, 'the change shares no object with the form');
});

test('sameValue compares JSON values by what they read', () => {
  const cases = [
    [1, 1, true], [1, '1', false], [null, null, true], [null, undefined, false], [[1, 2], [2, 1], false],
    [{ a: 1, b: undefined }, { a: 1 }, true], [{ a: [1, { b: 2 }] }, { a: [1, { b: 2 }] }, true], [{}, [], false], [{ a: 1 }, { a: 1, b: 2 }, false]
  ];
  for (const [a, b, same] of cases) assert.equal(sameValue(a, b), same, JSON.stringify([a, b]));
});

test('the operations of a save: a create of the whole record, a set of what changed with what it was, a delete with the record', () => {
  const record = { id: 'U-1', unit: 'A-1', rent: 12000, meters: ['E-1'] };
  const create = createOperation('units', record, STAMP);
  assert.deepEqual(create, { op: 'create', collection: 'units', id: 'U-1', fields: { unit: 'A-1', rent: 12000, meters: ['E-1'] }, stamp: STAMP, device: 'DEV-A' });
  record.meters.push('G-1');
  assert.deepEqual(create.fields.meters, ['E-1']);
  assert.deepEqual(setOperation('units', record, { ...record, rent: 13000, note: 'x' }, STAMP),
    { op: 'set', collection: 'units', id: 'U-1', fields: { rent: 13000, note: 'x' }, was: { rent: 12000, note: null }, stamp: STAMP, device: 'DEV-A' });
  assert.equal(setOperation('units', record, { ...record }, STAMP), null);
  const removal = deleteOperation('units', record, STAMP);
  assert.deepEqual(removal.was, { unit: 'A-1', rent: 12000, meters: ['E-1', 'G-1'] });
  for (const op of [create, removal]) assert.equal(operationProblem(op), null);
});
