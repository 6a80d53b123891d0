// The running account of each lease: charges, payments and the balance carried month by month.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ledger, owedMonths } from '../../webapp/src/logic/ledger.js';

const lease = (extra = {}) => ({ id: 'L-1', tenantId: 'T-1', unit: 'A-1', start: '2026-08-01', end: '', monthlyRent: 12000, serviceCharge: 1000, status: 'active', ...extra });
const pay = (month, paid, extra = {}) => ({ tenantId: 'T-1', unit: 'A-1', month, paid, other: 0, discount: 0, ...extra });
const bill = (month, electric, extra = {}) => ({ tenantId: 'T-1', unit: 'A-1', month, electric, gas: 0, water: 0, service: 1000, other: 0, ...extra });

// Each month of the account as [month, charges, paid, balance].
function lines(doc, current, id = 'L-1') {
  return ledger({ payments: [], utilities: [], ...doc }, current).get(id).months
    .map((line) => [line.month, line.charges, line.paid, line.balance]);
}

test('the balance carries charges and payments forward month by month', () => {
  const cases = [
    ['no payment for three months',
      { leases: [lease()] }, '2026-10',
      [['2026-08', 13000, 0, 13000], ['2026-09', 13000, 0, 26000], ['2026-10', 13000, 0, 39000]]],
    ['a part payment and the balance in the same month',
      { leases: [lease()], payments: [pay('2026-08', 10000), pay('2026-08', 3000)] }, '2026-08',
      [['2026-08', 13000, 13000, 0]]],
    ['an overpayment is an advance carried into the next month',
      { leases: [lease()], payments: [pay('2026-08', 20000)] }, '2026-09',
      [['2026-08', 13000, 20000, -7000], ['2026-09', 13000, 0, 6000]]],
    ['a lease starting on the 20th is charged its first month whole',
      { leases: [lease({ start: '2026-08-20' })] }, '2026-08',
      [['2026-08', 13000, 0, 13000]]],
    ['an ended lease stops at its end month',
      { leases: [lease({ status: 'ended', end: '2026-09-10' })], payments: [pay('2026-09', 13000)] }, '2026-12',
      [['2026-08', 13000, 0, 13000], ['2026-09', 13000, 13000, 13000]]],
    ['bills count in their month even without a payment; their service charge is not charged again',
      { leases: [lease()], utilities: [bill('2026-09', 1250, { gas: 450, water: 100, other: 5 })] }, '2026-09',
      [['2026-08', 13000, 0, 13000], ['2026-09', 14805, 0, 27805]]],
    ['other charges and discounts written on payments change the month\'s charges',
      { leases: [lease()], payments: [pay('2026-08', 12000, { other: 200, discount: 1200 })] }, '2026-08',
      [['2026-08', 12000, 12000, 0]]],
    ['missing or unreadable amounts from a hand-edited file count 0',
      { leases: [lease({ monthlyRent: 'twelve', serviceCharge: undefined })],
        payments: [pay('2026-08', '500'), pay('2026-08', 'x', { other: null, discount: '' }), { tenantId: 'T-1', month: '2026-08' }],
        utilities: [{ tenantId: 'T-1', month: '2026-08', electric: '100', gas: 'lots' }] }, '2026-08',
      [['2026-08', 100, 500, -400]]],
    ['a payment for a coming month is an advance now; one before the start counts in the first month',
      { leases: [lease()], payments: [pay('2026-11', 13000), pay('2026-07', 1000)] }, '2026-09',
      [['2026-08', 13000, 1000, 12000], ['2026-09', 13000, 13000, 12000]]],
    ['a payment without a month counts in the last month',
      { leases: [lease()], payments: [pay('', 5000)] }, '2026-09',
      [['2026-08', 13000, 0, 13000], ['2026-09', 13000, 5000, 21000]]],
    ['a lease that starts after the current month is charged its first month',
      { leases: [lease({ start: '2026-11-01' })] }, '2026-09',
      [['2026-11', 13000, 0, 13000]]]
  ];
  for (const [name, doc, current, expected] of cases) assert.deepEqual(lines(doc, current), expected, name);
});

test('the worked example of the rules', () => {
  const doc = {
    leases: [lease({ start: '2026-08-20' })],
    utilities: [bill('2026-09', 1250, { gas: 450, water: 100 })],
    payments: [pay('2026-09', 10000, { date: '2026-09-05' }), pay('2026-09', 9500, { date: '2026-09-25' }), pay('2026-10', 14000, { discount: 500 })]
  };
  assert.deepEqual(lines(doc, '2026-10'), [['2026-08', 13000, 0, 13000], ['2026-09', 14800, 19500, 8300], ['2026-10', 12500, 14000, 6800]]);
});

test('a tenant with two leases: records go to the lease of their months, then of their unit', () => {
  const doc = {
    leases: [
      lease({ id: 'L-OLD', unit: 'A-1', start: '2026-01-01', end: '2026-06-30', status: 'ended' }),
      lease({ id: 'L-A', unit: 'A-1', start: '2026-07-01' }),
      lease({ id: 'L-B', unit: 'B-1', start: '2026-07-01', monthlyRent: 5000, serviceCharge: 0 })
    ],
    payments: [pay('2026-03', 1000), pay('2026-07', 13000), pay('2026-07', 5000, { unit: 'B-1' }), pay('2025-12', 77)],
    utilities: [bill('2026-07', 300, { unit: 'B-1' })]
  };
  const accounts = ledger(doc, '2026-07');
  const summary = (id) => { const a = accounts.get(id); return [a.months.length, a.balance]; };
  assert.deepEqual(summary('L-OLD'), [6, 6 * 13000 - 1000 - 77]);
  assert.deepEqual(summary('L-A'), [1, 0]);
  assert.deepEqual(summary('L-B'), [1, 300]);
});

test('months owed count back from the last month until the balance is covered', () => {
  const cases = [
    [{ leases: [lease()] }, '2026-10', ['2026-08', '2026-09', '2026-10']],
    [{ leases: [lease()], payments: [pay('2026-08', 13000), pay('2026-09', 6000)] }, '2026-10', ['2026-09', '2026-10']],
    [{ leases: [lease()], payments: [pay('2026-08', 39000)] }, '2026-10', []]
  ];
  for (const [doc, current, expected] of cases) {
    assert.deepEqual(owedMonths(ledger({ payments: [], utilities: [], ...doc }, current).get('L-1')), expected);
  }
});
