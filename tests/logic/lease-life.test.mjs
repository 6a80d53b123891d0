// A lease's life: rent increases on its anniversary, ending it with a settlement, and what deleting a
// lease or a tenant does to the unit and the other leases.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { increaseDue, parseIncrement } from '../../webapp/src/logic/rent-increase.js';
import {
  confirmIncrease, endLease, removeLease, removeTenant, settlementFigures, settlementFor, skipIncrease
} from '../../webapp/src/logic/lease-life.js';
import { proposedPayment } from '../../webapp/src/logic/amounts.js';
import { ledger } from '../../webapp/src/logic/ledger.js';

const lease = (extra = {}) => ({
  id: 'L-1', tenantId: 'T-1', tenant: 'Rahim', unit: 'A-1', start: '2025-03-10', end: '', monthlyRent: 12000, serviceCharge: 1000,
  deposit: 24000, advance: 12000, increment: 'বার্ষিক ৫%', status: 'active', ...extra
});
const unit = (code, status, id = `U-${code}`) => ({ id, unit: code, status });
const pay = (month, paid) => ({ tenantId: 'T-1', unit: 'A-1', month, paid, other: 0, discount: 0 });

test('increment rules: percent or taka, every year unless the rule names more years', () => {
  const cases = [
    ['বার্ষিক ৫%', { years: 1, percent: 5 }], ['yearly 5%', { years: 1, percent: 5 }], ['৫ শতাংশ', { years: 1, percent: 5 }],
    ['প্রতি ২ বছর ১০%', { years: 2, percent: 10 }], ['every 2 years 7.5 %', { years: 2, percent: 7.5 }],
    ['দ্বিবার্ষিক ১০%', { years: 2, percent: 10 }], ['বার্ষিক ১০০০ টাকা', { years: 1, amount: 1000 }], ['৳500 a year', { years: 1, amount: 500 }],
    ['', null], ['নেই', null], ['0%', null], ['বার্ষিক', null], [undefined, null], [42, null]
  ];
  for (const [rule, expected] of cases) assert.deepEqual(parseIncrement(rule), expected, String(rule));
});

test('an increase is proposed from the latest anniversary until it is confirmed or skipped', () => {
  const proposal = (extra, month) => {
    const due = increaseDue(lease(extra), month);
    return due && [due.from, due.rent, due.proposed];
  };
  const cases = [
    ['before the first anniversary', {}, '2026-02', null],
    ['on the anniversary month', {}, '2026-03', ['2026-03', 12000, 12600]],
    ['months later, still the same anniversary', {}, '2026-12', ['2026-03', 12000, 12600]],
    ['a year later, the next one', {}, '2027-04', ['2027-03', 12000, 12600]],
    ['confirmed from that anniversary', { monthlyRent: 12600, rentChanges: [{ from: '2026-03', rent: 12600, previous: 12000 }] }, '2026-09', null],
    ['skipped this time', { rentChanges: [{ from: '2026-03', skipped: true }] }, '2026-09', null],
    ['confirmed last year, due again', { monthlyRent: 12600, rentChanges: [{ from: '2026-03', rent: 12600, previous: 12000 }] }, '2027-03', ['2027-03', 12600, 13230]],
    ['every two years', { increment: 'প্রতি ২ বছর ১০%' }, '2026-12', null],
    ['every two years, on the second anniversary', { increment: 'প্রতি ২ বছর ১০%' }, '2027-03', ['2027-03', 12000, 13200]],
    ['a fixed amount', { increment: 'yearly 500 taka' }, '2026-03', ['2026-03', 12000, 12500]],
    ['an ended lease', { status: 'ended' }, '2026-03', null],
    ['no readable start', { start: '' }, '2026-03', null],
    ['no rule', { increment: '' }, '2026-03', null]
  ];
  for (const [name, extra, month, expected] of cases) assert.deepEqual(proposal(extra, month), expected, name);
});

test('confirming sets the new rent from the anniversary; the months before keep the old one everywhere', () => {
  const doc = { leases: [lease({ start: '2025-12-01' })], payments: [], utilities: [] };
  const [record] = doc.leases;
  confirmIncrease(record, { from: '2026-12', rent: 12700, rule: record.increment, day: '2026-12-15' });
  assert.equal(record.monthlyRent, 12700);
  assert.deepEqual(record.rentChanges, [{ from: '2026-12', rent: 12700, previous: 12000, rule: 'বার্ষিক ৫%', date: '2026-12-15' }]);
  assert.equal(increaseDue(record, '2026-12'), null);
  const months = ledger(doc, '2026-12').get('L-1').months;
  assert.deepEqual([months[0].rent, months[10].rent, months[12].rent], [12000, 12000, 12700]);
  assert.deepEqual([proposedPayment(record, '2026-11', []).rent, proposedPayment(record, '2026-12', []).rent], [12000, 12700]);
  skipIncrease(record, { from: '2027-12', day: '2027-12-02' });
  assert.equal(record.monthlyRent, 12700);
  assert.deepEqual(record.rentChanges[1], { from: '2027-12', skipped: true, date: '2027-12-02' });
});

test('settlement: deposit and advance held against the balance owed give the refund or what is still due', () => {
  const cases = [
    ['nothing owed: all goes back', 0, 24000, 12000, { held: 36000, refund: 36000, due: 0 }],
    ['owed less than held', 13800, 24000, 12000, { held: 36000, refund: 22200, due: 0 }],
    ['owed more than held', 50000, 24000, 12000, { held: 36000, refund: 0, due: 14000 }],
    ['exactly held', 36000, 24000, 12000, { held: 36000, refund: 0, due: 0 }],
    ['an advance in the account is refunded too', -5000, 10000, 0, { held: 10000, refund: 15000, due: 0 }]
  ];
  for (const [name, owed, deposit, advance, expected] of cases) {
    assert.deepEqual(settlementFigures(owed, deposit, advance), { owed, deposit, advance, ...expected }, name);
  }
});

test('ending a lease: the balance to the move-out month with final charges, the unit freed, the account closed on what is due', () => {
  const doc = {
    units: [unit('A-1', 'occupied'), unit('A-1', 'occupied', 'U-copy')],
    leases: [lease({ start: '2026-08-01' })],
    payments: [pay('2026-08', 13000), { tenantId: 'T-2', month: '2026-08', paid: 99 }],
    utilities: []
  };
  const [record] = doc.leases;
  const settlement = settlementFor(doc, record, { moveOut: '2026-10-20', finalCharges: 1500, finalNote: 'meter' }, '2026-12');
  // August paid; September and October owed, with the final charges: 13000 + 13000 + 1500.
  assert.deepEqual(settlement, {
    moveOut: '2026-10-20', finalCharges: 1500, finalNote: 'meter', owed: 27500, deposit: 24000, advance: 12000, held: 36000, refund: 8500, due: 0,
    unpaidMonths: [{ month: '2026-09', amount: 13000 }, { month: '2026-10', amount: 14500 }]
  });
  assert.equal(record.status, 'active', 'working out the settlement changes nothing');
  endLease(doc, record, settlement, '2026-12-15');
  assert.deepEqual([record.status, record.moveOut, record.settlement.date, record.end], ['ended', '2026-10-20', '2026-12-15', '']);
  assert.deepEqual(doc.units.map((u) => u.status), ['available', 'occupied'], 'the first unit with the code stands for it');
  const account = ledger(doc, '2026-12').get('L-1');
  assert.deepEqual([account.months.map((line) => line.month), account.balance], [['2026-08', '2026-09', '2026-10'], 0]);
});

test('a unit is freed only when no active lease names it any more, and never out of maintenance', () => {
  const cases = [
    ['the only lease goes', [unit('A-1', 'occupied')], [lease()], 'available'],
    ['another active lease still lets it', [unit('A-1', 'occupied')], [lease(), lease({ id: 'L-2', tenantId: 'T-2' })], 'occupied'],
    ['under repair', [unit('A-1', 'maintenance')], [lease()], 'maintenance']
  ];
  for (const [name, units, leases, status] of cases) {
    const doc = { units, leases, payments: [], utilities: [] };
    const others = leases.slice(1).map((l) => l.id);
    removeLease(doc, 'L-1');
    assert.deepEqual([doc.leases.map((l) => l.id), doc.units[0].status], [others, status], name);
  }
  const none = { units: [unit('A-1', 'occupied')], leases: [lease()] };
  removeLease(none, 'L-missing');
  assert.deepEqual([none.leases.length, none.units[0].status], [1, 'occupied']);
});

test('deleting a tenant with an active lease ends it today with its settlement; payments stay', () => {
  const doc = {
    units: [unit('A-1', 'occupied'), unit('B-1', 'occupied')],
    tenants: [{ id: 'T-1', name: 'Rahim' }, { id: 'T-2', name: 'Karim' }],
    leases: [lease({ start: '2026-11-01' }), lease({ id: 'L-OLD', status: 'ended', start: '2025-01-01', end: '2025-12-31' }),
      lease({ id: 'L-2', tenantId: 'T-2', unit: 'B-1', start: '2026-11-01' })],
    payments: [pay('2026-11', 13000)],
    utilities: []
  };
  removeTenant(doc, 'T-1', '2026-12-15', '2026-12');
  assert.deepEqual(doc.tenants.map((t) => t.id), ['T-2']);
  assert.deepEqual(doc.leases.map((l) => [l.id, l.status, l.moveOut]), [['L-1', 'ended', '2026-12-15'], ['L-OLD', 'ended', undefined], ['L-2', 'active', undefined]]);
  assert.deepEqual([doc.leases[0].settlement.owed, doc.leases[0].settlement.refund, doc.leases[0].settlement.date], [13000, 23000, '2026-12-15']);
  assert.deepEqual(doc.units.map((u) => u.status), ['available', 'occupied']);
  assert.equal(doc.payments.length, 1);
});
