// The running account of each lease: charges, payments and the balance carried month by month.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { accountMonth, keptReceiptFigures, ledger, owedMonths, proposedCollection, receiptFigures, unpaidMonths } from '../../webapp/src/logic/ledger.js';
import { takeReceiptSerial } from '../../webapp/src/logic/receipt-serials.js';
import { duesList, monthlyTotals, rentStatusRows, totalOwed } from '../../webapp/src/logic/reports.js';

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
      [['2026-11', 13000, 0, 13000]]],
    ['a confirmed increase charges the new rent from its month on; earlier months keep the old rent; a skipped one changes nothing',
      { leases: [lease({ monthlyRent: 12600, rentChanges: [{ from: '2026-09', rent: 12600, previous: 12000 }, { from: '2026-10', skipped: true }] })] }, '2026-10',
      [['2026-08', 13000, 0, 13000], ['2026-09', 13600, 0, 26600], ['2026-10', 13600, 0, 40200]]],
    ['two increases: each month takes the rent in force then',
      { leases: [lease({ monthlyRent: 14000, rentChanges: [{ from: '2026-10', rent: 14000, previous: 13000 }, { from: '2026-09', rent: 13000, previous: 12000 }] })] }, '2026-10',
      [['2026-08', 13000, 0, 13000], ['2026-09', 14000, 0, 27000], ['2026-10', 15000, 0, 42000]]],
    ['an ended lease stops at its move-out month, even before the end of its term',
      { leases: [lease({ status: 'ended', end: '2026-12-31', moveOut: '2026-09-15' })] }, '2026-12',
      [['2026-08', 13000, 0, 13000], ['2026-09', 13000, 0, 26000]]],
    ['a settled lease adds its final charges and takes off the deposit and advance it kept',
      { leases: [lease({ status: 'ended', moveOut: '2026-09-15', settlement: { finalCharges: 800, deposit: 15000, advance: 5000, refund: 0 } })] }, '2026-12',
      [['2026-08', 13000, 0, 13000], ['2026-09', 13800, 0, 6800]]],
    ['a refund of what the deposit did not need closes the account at 0',
      { leases: [lease({ status: 'ended', moveOut: '2026-09-15', settlement: { finalCharges: 800, deposit: 20000, advance: 0, refund: 19200 } })],
        payments: [pay('2026-08', 13000), pay('2026-09', 13000)] }, '2026-12',
      [['2026-08', 13000, 13000, 0], ['2026-09', 13800, 13000, 0]]]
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
  // The bill names a service charge of 1000, charged instead of the lease's 0.
  assert.deepEqual(summary('L-B'), [1, 1300]);
});

test('months owed: a payment pays the month it names, then the oldest month still owed', () => {
  const cases = [
    ['nothing paid', { leases: [lease()] }, '2026-10', [['2026-08', 13000], ['2026-09', 13000], ['2026-10', 13000]]],
    ['paid in order, the last part paid', { leases: [lease()], payments: [pay('2026-08', 13000), pay('2026-09', 6000)] }, '2026-10',
      [['2026-09', 7000], ['2026-10', 13000]]],
    ['a payment marked December while November is unpaid: November is owed, not December',
      { leases: [lease({ start: '2026-11-01' })], payments: [pay('2026-12', 13000)] }, '2026-12', [['2026-11', 13000]]],
    ['more than the named month settles the oldest month owed',
      { leases: [lease()], payments: [pay('2026-10', 20000)] }, '2026-10', [['2026-08', 6000], ['2026-09', 13000]]],
    ['an advance for a coming month settles the oldest month owed',
      { leases: [lease({ start: '2026-10-01' })], payments: [pay('2026-11', 5000)] }, '2026-10', [['2026-10', 8000]]],
    ['everything paid and more: an advance, nothing owed',
      { leases: [lease()], payments: [pay('2026-08', 40000)] }, '2026-10', []],
    ['a discount larger than a month is a credit for the oldest month',
      { leases: [lease()], payments: [pay('2026-09', 0, { discount: 15000 })] }, '2026-09', [['2026-08', 11000]]]
  ];
  for (const [name, doc, current, expected] of cases) {
    const account = ledger({ payments: [], utilities: [], ...doc }, current).get('L-1');
    assert.deepEqual(unpaidMonths(account).map((e) => [e.month, e.amount]), expected, name);
    assert.deepEqual(owedMonths(account), expected.map(([month]) => month), name);
  }
});

test('a unit is its id: two buildings with a flat "1A" each, one tenant in both', () => {
  const doc = {
    leases: [lease({ id: 'L-N', unit: '1A', unitId: 'U-N', start: '2026-10-01', monthlyRent: 10000, serviceCharge: 0 }),
      lease({ id: 'L-S', unit: '1A', unitId: 'U-S', start: '2026-10-01', monthlyRent: 40000, serviceCharge: 0 })],
    payments: [pay('2026-10', 10000, { unit: '1A', unitId: 'U-N' }), pay('2026-10', 40000, { unit: '1A', unitId: 'U-S' }),
      pay('2026-10', 1, { unit: '1A' })],
    utilities: [bill('2026-10', 700, { unit: '1A', unitId: 'U-S', service: '' })]
  };
  const accounts = ledger(doc, '2026-10');
  const N = accounts.get('L-N');
  const S = accounts.get('L-S');
  assert.deepEqual([N.balance, S.balance], [-1, 700], 'the payment without a unit id goes to the first lease of its code');
  assert.deepEqual(proposedCollection(S, '2026-10', '2026-10'), {
    rent: 0, service: 0, utility: 0, paid: 700, previous: 700, billed: true, serviceFrom: 'lease', bills: 1
  });
  assert.equal(proposedCollection(N, '2026-11', '2026-11').utility, 0, "the other flat's bill is never proposed");
});

test('a bill\'s own service charge is charged instead of the lease\'s, never both; the first bill naming one stands', () => {
  const cases = [
    ['the bill names 2500', [bill('2026-08', 1000, { service: 2500 })], 12000 + 2500 + 1000, 'bill'],
    ['the bill names none', [bill('2026-08', 1000, { service: '' })], 12000 + 1000 + 1000, 'lease'],
    ['the bill names 0', [bill('2026-08', 1000, { service: 0 })], 12000 + 1000, 'bill'],
    ['two bills naming one each: the first', [bill('2026-08', 1000, { service: 2500 }), bill('2026-08', 200, { service: 1000 })], 12000 + 2500 + 1200, 'bill']
  ];
  for (const [name, utilities, charges, from] of cases) {
    const [line] = ledger({ leases: [lease()], payments: [], utilities }, '2026-08').get('L-1').months;
    assert.deepEqual([line.charges, line.serviceFrom], [charges, from], name);
  }
});

test('a lease without a readable start date counts from its first record\'s month', () => {
  const doc = { leases: [lease({ start: '' }), lease({ id: 'L-2', unit: 'B-1', start: 'soon' })], payments: [pay('2026-06', 100)], utilities: [] };
  const accounts = ledger(doc, '2026-08');
  assert.deepEqual(accounts.get('L-1').months.map((line) => line.month), ['2026-06', '2026-07', '2026-08']);
  assert.deepEqual(accounts.get('L-2').months.map((line) => line.month), ['2026-08']);
});

test('a sitting tenant: the amount brought forward stands before the first month and is settled first', () => {
  const sitting = lease({ start: '2025-11-01', opening: { amount: 20000, date: '2026-10-05', note: 'owed at hand-over' } });
  const cases = [
    ['nothing paid', [], 20000 + 2 * 13000, 20000, [['2026-10', 13000], ['2026-11', 13000]]],
    ['a November payment pays November first, the rest what was brought forward',
      [pay('2026-11', 20000)], 26000, 13000, [['2026-10', 13000], ['2026-11', 0]].filter(([, a]) => a)],
    ['an advance held at hand-over', [], -5000 + 2 * 13000, 0, [['2026-10', 8000], ['2026-11', 13000]], -5000]
  ];
  for (const [name, payments, balance, forwardOwed, unpaid, amount] of cases) {
    const record = amount === undefined ? sitting : { ...sitting, opening: { ...sitting.opening, amount } };
    const account = ledger({ leases: [record], payments, utilities: [] }, '2026-11').get('L-1');
    assert.deepEqual([account.months.map((l) => l.month), account.balance, account.forward.owed, unpaidMonths(account).map((e) => [e.month, e.amount])],
      [['2026-10', '2026-11'], balance, forwardOwed, unpaid], name);
  }
  const first = pay('2026-11', 1000);
  const account = ledger({ leases: [sitting], payments: [first], utilities: [] }, '2026-11').get('L-1');
  assert.equal(receiptFigures(account, first).previous, 20000 + 13000, 'the receipt brings it forward');
});

test('amounts in paisa: no rounding residue in a balance', () => {
  const doc = { leases: [lease({ monthlyRent: 5000.10, serviceCharge: 100.01 })], payments: [pay('2026-08', 5100.11)], utilities: [] };
  const account = ledger(doc, '2026-08').get('L-1');
  assert.deepEqual([account.balance, account.months[0].owed], [0, 0]);
  const tenths = { leases: [lease({ monthlyRent: 0.1, serviceCharge: 0.2 })], payments: [], utilities: [] };
  assert.equal(ledger(tenths, '2026-08').get('L-1').balance, 0.3);
});

test('receipts: the month\'s charges on its first payment, each receipt ending where the next begins', () => {
  const first = pay('2026-09', 10000, { other: 200 });
  const second = pay('2026-09', 9500, { discount: 100 });
  const doc = { leases: [lease()], utilities: [bill('2026-09', 1800)], payments: [first, second] };
  const account = ledger(doc, '2026-09').get('L-1');
  assert.deepEqual(receiptFigures(account, first), {
    previous: 13000, charges: { rent: 12000, service: 1000, utility: 1800, other: 200, discount: 0 },
    billed: 15000, payable: 28000, received: 10000, remaining: 18000, billedBefore: false
  });
  assert.deepEqual(receiptFigures(account, second), {
    previous: 18000, charges: { rent: 0, service: 0, utility: 0, other: 0, discount: 100 },
    billed: -100, payable: 17900, received: 9500, remaining: 8400, billedBefore: true
  });
  assert.equal(account.balance, 8400);
  assert.equal(receiptFigures(account, pay('2026-09', 1)), null);
});

test('an advance for next month never bills this month; a receipt is reckoned as of its date', () => {
  const advance = pay('2027-01', 10000, { date: '2026-12-10' });
  const december = pay('2026-12', 17000, { date: '2026-12-12' });
  const doc = { leases: [lease({ start: '2026-12-01', monthlyRent: 16000 })], utilities: [], payments: [advance] };
  const accounts = ledger(doc, accountMonth('2026-12', '2026-12'));
  const proposed = proposedCollection(accounts.get('L-1'), '2026-12', '2026-12');
  assert.deepEqual([proposed.billed, proposed.rent, proposed.paid, proposed.previous], [false, 16000, 7000, -10000]);
  doc.payments.push(december);
  const kept = keptReceiptFigures(doc, december, '2026-12');
  assert.deepEqual([kept.previous, kept.billed, kept.payable, kept.received, kept.remaining], [-10000, 17000, 7000, 17000, -10000]);
  const ofAdvance = keptReceiptFigures(doc, advance, '2026-12');
  assert.deepEqual([ofAdvance.previous, ofAdvance.billed, ofAdvance.remaining], [17000, 17000, 24000],
    'the advance, reckoned in December: December due before it, January billed on it');
});

test('the rent form: charges and the balance brought forward for a new month; only the balance once billed', () => {
  const charges = { rent: 12000, service: 1000, utility: 1800 };
  const withBill = (doc, month) => ({ utilities: [bill(month, 1800)], ...doc });
  const cases = [
    ['no earlier balance: the worked example stands', withBill({ leases: [lease({ start: '2026-09-01' })] }, '2026-09'), '2026-09',
      { ...charges, paid: 14800, previous: 0, billed: false, serviceFrom: 'bill', bills: 1 }],
    ['a month owed before is added to what is proposed', withBill({ leases: [lease()] }, '2026-09'), '2026-09',
      { ...charges, paid: 27800, previous: 13000, billed: false, serviceFrom: 'bill', bills: 1 }],
    ['a month already billed proposes no second charge', withBill({ leases: [lease()], payments: [pay('2026-09', 20000)] }, '2026-09'), '2026-09',
      { rent: 0, service: 0, utility: 0, paid: 7800, previous: 7800, billed: true, serviceFrom: 'bill', bills: 1 }],
    ['an advance larger than the month proposes nothing to pay', withBill({ leases: [lease()], payments: [pay('2026-08', 40000)] }, '2026-09'), '2026-09',
      { ...charges, paid: 0, previous: -27000, billed: false, serviceFrom: 'bill', bills: 1 }],
    ['a coming month brings this month\'s balance forward', withBill({ leases: [lease({ start: '2026-09-01' })] }, '2026-10'), '2026-10',
      { ...charges, paid: 27800, previous: 13000, billed: false, serviceFrom: 'bill', bills: 1 }],
    ['no bill: the lease\'s service, no utility', { leases: [lease({ start: '2026-09-01' })] }, '2026-09',
      { rent: 12000, service: 1000, utility: 0, paid: 13000, previous: 0, billed: false, serviceFrom: 'lease', bills: 0 }]
  ];
  for (const [name, doc, month, expected] of cases) {
    const accounts = ledger({ payments: [], utilities: [], ...doc }, accountMonth(month, '2026-09'));
    const got = proposedCollection(accounts.get(doc.leases[0].id), month, '2026-09');
    assert.deepEqual(got, expected, name);
  }
});

test('receipt serials count on from the highest ever given and are never reused', () => {
  const doc = { payments: [{ id: 'RC-OLD' }, { id: 'RC-2', serial: 4 }] };
  assert.equal(takeReceiptSerial(doc), 5);
  doc.payments.pop();
  assert.equal(takeReceiptSerial(doc), 6);
  assert.equal(takeReceiptSerial({ payments: 'x', lastReceiptSerial: 'x' }), 1);
  assert.equal(takeReceiptSerial({ payments: [{ serial: 9 }], lastReceiptSerial: 3 }), 10);
});

test('dues oldest first, the total owed, and the months billed, collected and spent', () => {
  const doc = {
    leases: [lease(), lease({ id: 'L-2', tenantId: 'T-2', unit: 'B-1', start: '2026-09-01' }), lease({ id: 'L-3', tenantId: 'T-3', unit: 'C-1' })],
    payments: [pay('2026-08', 13000), pay('2026-09', 1000, { tenantId: 'T-2', unit: 'B-1' }), pay('2026-09', 30000, { tenantId: 'T-3', unit: 'C-1' }),
      pay('2026-09', 500, { tenantId: 'T-GONE' })],
    utilities: []
  };
  const accounts = ledger(doc, '2026-09');
  assert.deepEqual(duesList(accounts).map((d) => [d.lease.id, d.balance, d.months]),
    [['L-1', 13000, ['2026-09']], ['L-2', 12000, ['2026-09']]]);
  assert.equal(totalOwed(accounts), 25000);
  const expenses = [{ date: '2026-09-03', amount: 700 }, { date: 'bad', amount: 5 }, { date: '2026-08-31', amount: '100' }];
  assert.deepEqual(monthlyTotals(accounts, doc.payments, expenses, ['2026-08', '2026-09']), {
    rows: [{ month: '2026-08', billed: 26000, collected: 13000, spent: 100 }, { month: '2026-09', billed: 39000, collected: 31500, spent: 700 }],
    other: { billed: 0, collected: 0, spent: 5 },
    total: { billed: 65000, collected: 44500, spent: 805 }
  });
  // Cash counts in the month it came in; an advance for a later rent month is in that row too.
  const cash = [pay('2027-01', 17000, { date: '2026-09-30' }), pay('2026-08', 100, { date: '2026-09-01' }), pay('2026-09', 5, { date: '' })];
  assert.deepEqual(monthlyTotals(new Map(), cash, [], ['2026-09']).rows, [{ month: '2026-09', billed: 0, collected: 17105, spent: 0 }]);
});

test('the month\'s rent status: owing first by the largest debt, then part paid, then paid in stored order', () => {
  const tenantLease = (n, extra) => lease({ id: `L-${n}`, tenantId: `T-${n}`, unit: `U-${n}`, start: '2026-09-01', ...extra });
  const paid = (n, month, amount) => pay(month, amount, { tenantId: `T-${n}`, unit: `U-${n}` });
  const leases = [tenantLease(1), tenantLease(2), tenantLease(3), tenantLease(4), tenantLease(5, { start: '2026-10-01' }), tenantLease(6)];
  const doc = {
    leases,
    payments: [paid(1, '2026-09', 13000), paid(1, '2026-10', 13000), // paid up
      paid(2, '2026-09', 13000), paid(2, '2026-10', 3000), // part paid: 10,000 left
      paid(3, '2026-09', 1000), // nothing this month: 25,000 owed
      paid(4, '2026-09', 13000), // nothing this month: 13,000 owed
      paid(5, '2026-10', 20000), // an advance
      paid(6, '2026-09', 13000), paid(6, '2026-10', 12000)], // part paid: 1,000 left
    utilities: []
  };
  const rows = rentStatusRows(leases, ledger(doc, '2026-10'), '2026-10');
  assert.deepEqual(rows.map((row) => [row.lease.id, row.state, row.balance]), [
    ['L-3', 'due', 25000], ['L-4', 'due', 13000], ['L-2', 'part', 10000], ['L-6', 'part', 1000], ['L-1', 'paid', 0], ['L-5', 'paid', -7000]
  ]);
  // A lease whose account cannot be worked out owes nothing.
  assert.deepEqual(rentStatusRows([lease({ id: 'L-X' })], new Map(), '2026-10').map((row) => row.state), ['paid']);
});
