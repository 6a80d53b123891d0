// Which backup files restore, and how a partial one is completed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COLLECTIONS, backupDocument, documentSummary } from '../../webapp/src/logic/backup-check.js';
import { backupDue } from '../../webapp/src/logic/backup-reminder.js';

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

test('a summary counts each collection and finds the newest date on any record', () => {
  const doc = {
    tenants: [{ id: 'T' }], units: [], leases: [{ start: '2026-01-01', moveOut: '2026-11-30' }],
    payments: [{ date: '2026-12-05' }, { date: 'soon' }, null], expenses: [{ date: '2025-12-31' }], notices: 'not a list'
  };
  const { counts, newest } = documentSummary(doc);
  assert.deepEqual([counts.tenants, counts.leases, counts.payments, counts.notices, counts.vehicles], [1, 1, 3, 0, 0]);
  assert.equal(newest, '2026-12-05');
  assert.equal(documentSummary({}).newest, null);
});

test('a backup is due with none yet, after a week, or after fifty changes', () => {
  const cases = [
    [{ date: null, changes: 0 }, { due: true, days: null, changes: 0 }],
    [{ date: '2026-12-08', changes: 3 }, { due: false, days: 7, changes: 3 }],
    [{ date: '2026-12-07', changes: 0 }, { due: true, days: 8, changes: 0 }],
    [{ date: '2026-12-15', changes: 50 }, { due: false, days: 0, changes: 50 }],
    [{ date: '2026-12-15', changes: 51 }, { due: true, days: 0, changes: 51 }],
    [{ date: '2026-02-28', changes: 0 }, { due: true, days: 290, changes: 0 }]
  ];
  for (const [record, expected] of cases) assert.deepEqual(backupDue(record, '2026-12-15'), expected, JSON.stringify(record));
});
