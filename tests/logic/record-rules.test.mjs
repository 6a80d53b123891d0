// Rules that span records, checked on a merged document: what is broken, named for the dashboard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { recordConflicts } from '../../webapp/src/logic/record-rules.js';

const unit = (id, code, status, extra = {}) => ({ id, unit: code, status, ...extra });
const lease = (id, fields) => ({ id, status: 'active', tenant: `T ${id}`, ...fields });
const kinds = (doc) => recordConflicts(doc).map(({ kind, collection, ids, leaseIds }) => [kind, collection, ids, ...(leaseIds ? [leaseIds] : [])]);

test('one active lease per unit: by unit id, else by unit code; ended leases and other units are no clash', () => {
  const units = [unit('U-1', 'A-1', 'occupied'), unit('U-2', 'A-1', 'occupied', { property: 'Other' }), unit('U-3', 'B-1', 'occupied')];
  const cases = [
    ['two by unit id', [lease('L-1', { unitId: 'U-1', unit: 'A-1' }), lease('L-2', { unitId: 'U-1', unit: 'A-1' })], [['two-active-leases', 'leases', ['L-1', 'L-2']]]],
    ['one by id, one of an earlier version by code', [lease('L-1', { unitId: 'U-1', unit: 'A-1' }), lease('L-2', { unit: 'A-1' })], [['two-active-leases', 'leases', ['L-1', 'L-2']]]],
    ['same code, units of two buildings', [lease('L-1', { unitId: 'U-1', unit: 'A-1' }), lease('L-2', { unitId: 'U-2', unit: 'A-1' })], []],
    ['one ended', [lease('L-1', { unitId: 'U-3', unit: 'B-1' }), lease('L-2', { unitId: 'U-3', unit: 'B-1', status: 'ended' })], []],
    ['three on a unit no longer there', [lease('L-1', { unit: 'Z-9' }), lease('L-2', { unit: 'Z-9' }), lease('L-3', { unit: 'Z-9' })], [['two-active-leases', 'leases', ['L-1', 'L-2', 'L-3']]]]
  ];
  for (const [name, leases, expected] of cases) assert.deepEqual(kinds({ units, leases }), expected, name);
});

test('a unit\'s status against its leases: let but shown free, or freed by no one after its lease ended', () => {
  const cases = [
    ['active lease, unit available', [unit('U-1', 'A-1', 'available')], [lease('L-1', { unitId: 'U-1' })], [['unit-let-but-free', 'units', ['U-1'], ['L-1']]]],
    ['lease ended, unit still occupied', [unit('U-1', 'A-1', 'occupied')], [lease('L-1', { unitId: 'U-1', status: 'ended' })], [['unit-not-freed', 'units', ['U-1'], ['L-1']]]],
    ['lease ended, unit freed', [unit('U-1', 'A-1', 'available')], [lease('L-1', { unitId: 'U-1', status: 'ended' })], []],
    ['lease ended, under repair', [unit('U-1', 'A-1', 'maintenance')], [lease('L-1', { unitId: 'U-1', status: 'ended' })], []],
    ['occupied without any lease, as entered by hand', [unit('U-1', 'A-1', 'occupied')], [], []],
    ['an ended and a new active lease', [unit('U-1', 'A-1', 'occupied')], [lease('L-1', { unitId: 'U-1', status: 'ended' }), lease('L-2', { unitId: 'U-1' })], []]
  ];
  for (const [name, units, leases, expected] of cases) assert.deepEqual(kinds({ units, leases }), expected, name);
});

test('a receipt serial on two receipts, payments and move-in receipts alike', () => {
  const doc = {
    payments: [{ id: 'P-1', serial: 1 }, { id: 'P-2', serial: 2 }, { id: 'P-3', serial: 1 }, { id: 'RC-OLD' }, { id: 'P-4', serial: '2' }, null],
    leases: [{ id: 'L-1', status: 'ended', moveInReceipt: { serial: 2 } }, { id: 'L-2', status: 'ended', moveInReceipt: { serial: 3 } }]
  };
  assert.deepEqual(kinds(doc), [['duplicate-serial', 'payments', ['P-1', 'P-3']], ['duplicate-serial', 'payments', ['P-2'], ['L-1']]]);
});

test('an agreement number on two leases, read trimmed and with Bengali digits as 0–9', () => {
  const leases = [
    lease('L-1', { agreementNo: 'AGR-2026-001', status: 'ended' }), lease('L-2', { agreementNo: ' AGR-২০২৬-০০১ ', status: 'ended' }),
    lease('L-3', { agreementNo: 'AGR-2026-002', status: 'ended' }), lease('L-4', { agreementNo: '', status: 'ended' }), lease('L-5', { status: 'ended' })
  ];
  assert.deepEqual(kinds({ leases }), [['duplicate-agreement', 'leases', ['L-1', 'L-2']]]);
});

test('each conflict says what is broken in Bengali and English', () => {
  const doc = {
    units: [unit('U-1', 'A-1', 'available')],
    leases: [lease('L-1', { unitId: 'U-1', agreementNo: 'AGR-1', tenant: 'Rahim' }), lease('L-2', { unitId: 'U-1', agreementNo: 'AGR-1', tenant: 'Karim' })],
    payments: [{ id: 'P-1', serial: 12 }, { id: 'P-2', serial: 12 }]
  };
  assert.deepEqual(recordConflicts(doc).map((conflict) => conflict.text), [
    ['ইউনিট A-1-এ একসাথে ২টি চালু চুক্তি: AGR-1 (Rahim), AGR-1 (Karim)', 'Unit A-1 has 2 active agreements at once: AGR-1 (Rahim), AGR-1 (Karim)'],
    ['ইউনিট A-1 খালি দেখানো আছে, অথচ চুক্তি চালু: AGR-1 (Rahim), AGR-1 (Karim)', 'Unit A-1 is shown as available, but an agreement is active: AGR-1 (Rahim), AGR-1 (Karim)'],
    ['রসিদ নম্বর ১২ একাধিক রসিদে দেওয়া আছে', 'Receipt number 12 is given to more than one receipt'],
    ['চুক্তি নম্বর AGR-1 একাধিক চুক্তিতে দেওয়া আছে: Rahim, Karim', 'Agreement number AGR-1 is given to more than one agreement: Rahim, Karim']
  ]);
  for (const doc of [null, {}, { units: 'x', leases: [null, 7, 'x'], payments: {} }]) assert.deepEqual(recordConflicts(doc), []);
});
