// Totals of payments and bills, what the rent form proposes (agreement numbers: agreements.test.mjs).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { billTotal, billUtility, inputNumber, leaseMonthlyTotal, paymentTotal, proposedPayment } from '../../webapp/src/logic/amounts.js';

describe('totals', () => {
  test('payment total: the charges less the discount; a missing term gives no number', () => {
    const cases = [
      [{ rent: 12000, service: 1000, utility: 1800, other: 0, discount: 0 }, 14800],
      [{ rent: 100, service: 0, utility: 0, other: 50, discount: 200 }, -50],
      [{ rent: '100', service: '5', utility: 0, other: 0, discount: '' }, 105],
      [{ rent: 100 }, NaN]
    ];
    for (const [payment, expected] of cases) assert.deepEqual(paymentTotal(payment), expected, JSON.stringify(payment));
  });

  test('a bill counts its service charge in its total but not in the utility the rent form takes', () => {
    const bill = { electric: 1250, gas: 450, water: 100, service: 1000, other: 5 };
    assert.deepEqual([billTotal(bill), billUtility(bill)], [2805, 1805]);
    assert.ok(Number.isNaN(billUtility({ electric: 1 })));
  });

  test('a lease\'s monthly total counts missing amounts as nothing', () => {
    const cases = [[{ monthlyRent: 12000, serviceCharge: 1000 }, 13000], [{ monthlyRent: '500', serviceCharge: '' }, 500], [{}, 0]];
    for (const [lease, expected] of cases) assert.equal(leaseMonthlyTotal(lease), expected);
  });
});

describe('what the rent form proposes', () => {
  const lease = { tenantId: 'T-1', monthlyRent: 12000, serviceCharge: 1000 };
  const bills = [
    { tenantId: 'T-2', month: '2026-09', electric: 9, gas: 9, water: 9, service: 9, other: 9 },
    { tenantId: 'T-1', month: '2026-08', electric: 7, gas: 0, water: 0, service: 0, other: 0 },
    { tenantId: 'T-1', month: '2026-09', electric: 1250, gas: 450, water: 100, service: 1000, other: 0 },
    { tenantId: 'T-1', month: '2026-09', electric: 5000, gas: 0, water: 0, service: 0, other: 0 }
  ];

  test('rent and service from the lease, the utility from the tenant\'s first bill of the month, their sum paid', () => {
    const cases = [
      ['2026-09', { rent: 12000, service: 1000, utility: 1800, paid: 14800 }],
      ['2026-08', { rent: 12000, service: 1000, utility: 7, paid: 13007 }],
      ['2026-10', { rent: 12000, service: 1000, utility: 0, paid: 13000 }]
    ];
    for (const [month, expected] of cases) assert.deepEqual(proposedPayment(lease, month, bills), expected, month);
  });

  test('amounts that are no numbers leave their input empty and count 0 in the sum', () => {
    const odd = { tenantId: 'T-3', monthlyRent: 'abc', serviceCharge: undefined };
    const oddBills = [{ tenantId: 'T-3', month: '2026-09', electric: 10, gas: 10, water: -50 }];
    assert.deepEqual(proposedPayment(odd, '2026-09', oddBills), { rent: 'abc', service: undefined, utility: NaN, paid: 0 });
    const cases = [[undefined, 0], [null, 0], ['', 0], ['abc', 0], [NaN, 0], [Infinity, 0], ['-30', -30], [12.5, 12.5]];
    for (const [value, expected] of cases) assert.equal(inputNumber(value), expected, String(value));
  });
});
