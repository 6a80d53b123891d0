// Which backup files restore, and how a partial one is completed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COLLECTIONS, backupDocument } from '../../webapp/src/logic/backup-check.js';

const minimal = { tenants: [], units: [], leases: [] };

test('files that are no backup are refused', () => {
  const refused = [
    'not json', '', 'null', '42', '"text"', '[]', '{}', '\u0000\u0001binary',
    JSON.stringify({ tenants: [], units: [] }),
    JSON.stringify({ ...minimal, tenants: null }),
    JSON.stringify({ ...minimal, units: 0 }),
    JSON.stringify({ ...minimal, leases: {} }),
    JSON.stringify({ ...minimal, payments: 'x' }),
    JSON.stringify({ ...minimal, notices: {} }),
    JSON.stringify({ ...minimal, settings: [] }),
    JSON.stringify({ ...minimal, settings: 'x' }),
    JSON.stringify({ ...minimal, settings: null })
  ];
  for (const text of refused) assert.equal(backupDocument(text), null, text);
});

test('a partial backup gets its missing collections and settings, after its own members', () => {
  const doc = backupDocument(JSON.stringify({ extra: { kept: true }, units: [{ id: 'U-1' }], tenants: [], leases: [] }));
  assert.deepEqual(Object.keys(doc), ['extra', 'units', 'tenants', 'leases',
    ...COLLECTIONS.filter((name) => !['units', 'tenants', 'leases'].includes(name)), 'settings']);
  assert.deepEqual(doc.settings, {});
  assert.deepEqual(doc.units, [{ id: 'U-1' }]);
  assert.deepEqual(doc.extra, { kept: true });
});

test('a whole backup comes back member for member', () => {
  const whole = { settings: { name: 'x', other: 1 }, ...Object.fromEntries(COLLECTIONS.map((name) => [name, [{ id: name }]])) };
  assert.deepEqual(backupDocument(JSON.stringify(whole, null, 2)), whole);
});
