// The running account on random documents: sums that must hold whatever the landlord enters.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { ledger, unpaidMonths } from '../../webapp/src/logic/ledger.js';
import { recordPayment } from '../../webapp/src/logic/payments.js';
import { monthlyTotals } from '../../webapp/src/logic/reports.js';
import { storedReceiptFigures } from '../../webapp/src/logic/receipt-figures.js';
import { monthsEndingWith } from '../../webapp/src/logic/months.js';

const CURRENT = '2026-12';
const MONTHS = monthsEndingWith('2027-02', 20);
const paisa = (value) => Math.round(value * 100);

// Amounts as a landlord writes them: whole taka mostly, sometimes with paisa.
const amount = fc.oneof(fc.integer({ min: 0, max: 40000 }), fc.integer({ min: 0, max: 4000000 }).map((p) => p / 100));
const month = fc.oneof(fc.constantFrom(...MONTHS), fc.constant(''));
const tenantId = fc.constantFrom('T-1', 'T-2', 'T-3');
const unit = fc.constantFrom(['1A', 'U-N'], ['1A', 'U-S'], ['2B', 'U-2'], ['1A', undefined]);

const leaseArb = fc.record({
  tenantId, unit, start: fc.oneof(fc.constantFrom(...MONTHS).map((m) => `${m}-15`), fc.constant('')),
  monthlyRent: amount, serviceCharge: amount, ended: fc.boolean(), endMonth: fc.constantFrom(...MONTHS),
  opening: fc.option(fc.record({ amount: fc.integer({ min: -50000, max: 50000 }), date: fc.constantFrom(...MONTHS.map((m) => `${m}-01`), '') }))
}).map(({ tenantId: t, unit: [code, unitId], start, monthlyRent, serviceCharge, ended, endMonth, opening }) => ({
  tenantId: t, unit: code, ...(unitId ? { unitId } : {}), start, monthlyRent, serviceCharge,
  status: ended ? 'ended' : 'active', ...(ended ? { moveOut: `${endMonth}-10` } : {}), ...(opening ? { opening } : {})
}));

const recordArb = fc.record({ tenantId, unit, month, paid: amount, other: amount, discount: amount, electric: amount, service: fc.oneof(amount, fc.constant('')) });

const docArb = fc.record({
  leases: fc.array(leaseArb, { minLength: 1, maxLength: 4 }),
  payments: fc.array(recordArb, { maxLength: 12 }),
  bills: fc.array(recordArb, { maxLength: 6 })
}).map(({ leases, payments, bills }) => ({
  leases: leases.map((lease, i) => ({ ...lease, id: `L-${i}` })),
  payments: payments.map(({ tenantId: t, unit: [code, unitId], month: m, paid, other, discount }, i) => ({
    id: `RC-${i}`, tenantId: t, unit: code, ...(unitId ? { unitId } : {}), month: m, date: m ? `${m}-05` : '', paid, other, discount: discount / 10
  })),
  utilities: bills.map(({ tenantId: t, unit: [code, unitId], month: m, electric, service }, i) => ({
    id: `UB-${i}`, tenantId: t, unit: code, ...(unitId ? { unitId } : {}), month: m, electric, gas: 0, water: 0, other: 0, service
  }))
}));

const sumPaisa = (list, key) => list.reduce((total, item) => total + paisa(item[key]), 0);

test('every account: balance = charges − payments − settled, and the months named unpaid add up to it', () => {
  fc.assert(fc.property(docArb, (doc) => {
    for (const account of ledger(doc, CURRENT).values()) {
      const lines = account.months;
      const forward = account.forward ? paisa(account.forward.amount) : 0;
      assert.equal(paisa(account.balance), forward + sumPaisa(lines, 'charges') - sumPaisa(lines, 'paid') - sumPaisa(lines, 'settled'));
      const unpaid = unpaidMonths(account).reduce((total, entry) => total + paisa(entry.amount), account.forward ? paisa(account.forward.owed) : 0);
      assert.equal(unpaid, Math.max(0, paisa(account.balance)));
      for (const line of lines) assert.ok(Number.isInteger(paisa(line.balance)) && Math.abs(line.balance * 100 - paisa(line.balance)) < 1e-6);
    }
  }), { numRuns: 300 });
});

test('every payment of a tenant with a lease counts in exactly one lease', () => {
  fc.assert(fc.property(docArb, (doc) => {
    const accounts = [...ledger(doc, CURRENT).values()];
    const tenants = new Set(doc.leases.map((lease) => lease.tenantId));
    for (const payment of doc.payments) {
      const holders = accounts.filter((account) => account.payments.includes(payment));
      assert.equal(holders.length, tenants.has(payment.tenantId) ? 1 : 0);
      const lines = holders.flatMap((account) => account.months.filter((line) => line.payments.includes(payment)));
      assert.equal(lines.length, holders.length, 'and in one month of it');
    }
  }), { numRuns: 300 });
});

test('every report total is the sum of its rows', () => {
  fc.assert(fc.property(docArb, fc.array(fc.record({ date: fc.constantFrom('2026-01-03', '2026-12-31', 'bad', ''), amount }), { maxLength: 5 }),
    (doc, expenses) => {
      const accounts = ledger(doc, CURRENT);
      const totals = monthlyTotals(accounts, doc.payments, expenses, monthsEndingWith(CURRENT, 12));
      for (const key of ['billed', 'collected', 'spent']) {
        const rows = totals.rows.reduce((total, row) => total + paisa(row[key]), 0) + paisa(totals.other[key]);
        assert.equal(paisa(totals.total[key]), rows, key);
      }
      assert.equal(paisa(totals.total.collected), sumPaisa(doc.payments, 'paid'));
      assert.equal(paisa(totals.total.spent), sumPaisa(expenses, 'amount'));
    }), { numRuns: 300 });
});

test('a receipt keeps its figures as more records are added, and the last one ends on the balance', () => {
  const saved = fc.array(fc.record({ month: fc.constantFrom(...MONTHS.filter((m) => m <= CURRENT)), paid: amount, other: amount }), { minLength: 1, maxLength: 8 });
  fc.assert(fc.property(docArb, saved, (doc, entries) => {
    const lease = doc.leases[0];
    lease.status = 'active';
    lease.start = `${MONTHS[0]}-01`;
    // One tenant, one lease, so that every payment is this account's.
    const own = { leases: [lease], payments: [], utilities: doc.utilities.filter((bill) => bill.tenantId === lease.tenantId) };
    const kept = [];
    entries.forEach((entry, i) => {
      const payment = recordPayment(own, { id: `P-${i}`, tenantId: lease.tenantId, unit: lease.unit, month: entry.month, date: `${CURRENT}-0${1 + (i % 9)}`, paid: entry.paid, other: entry.other, discount: 0 }, CURRENT);
      const account = ledger(own, CURRENT).get(lease.id);
      assert.equal(paisa(payment.receiptFigures.remaining), paisa(account.balance), 'the receipt just saved ends on the balance');
      assert.equal(paisa(payment.receiptFigures.payable) - paisa(payment.receiptFigures.received), paisa(payment.receiptFigures.remaining));
      kept.push([payment, structuredClone(storedReceiptFigures(payment))]);
      for (const [earlier, figures] of kept) assert.deepEqual(storedReceiptFigures(earlier), figures);
    });
  }), { numRuns: 200 });
});
