// The statement of a tenant's leases: each month's charges, the payments made for it and the
// running balance, from the tenant's and from the lease's detail window; it prints alone.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

const OCTOBER = new Date('2026-10-15T12:00:00Z');
const lease = (id, more) => ({ id, agreementNo: 'AGR-' + id, tenantId: 'T-1', tenant: 'Rahim', unit: 'A-1', end: '', status: 'active', ...more });
const pay = (id, month, date, paid, more = {}) => ({ id, tenantId: 'T-1', tenant: 'Rahim', unit: 'A-1', month, date, paid, method: 'নগদ', other: 0, discount: 0, ...more });

const DOC = documentWith({
  tenants: [{ id: 'T-1', name: 'Rahim', phone: '01711000000' }],
  leases: [
    lease('L-0', { unit: 'Z-9', start: '2026-01-01', end: '2026-02-28', status: 'ended', monthlyRent: 1000, serviceCharge: 0 }),
    lease('L-1', { start: '2026-08-01', monthlyRent: 10000, serviceCharge: 500 })
  ],
  utilities: [{ id: 'UB-1', tenantId: 'T-1', unit: 'A-1', month: '2026-09', electric: 300, gas: 0, water: 0, service: 500, other: 0 }],
  payments: [
    pay('RC-0', '2026-01', '2026-01-03', 2000, { unit: 'Z-9' }),
    pay('RC-1', '2026-08', '2026-08-05', 10500, { serial: 1 }),
    pay('RC-2', '2026-09', '2026-09-05', 5000, { serial: 2, method: 'বিকাশ', discount: 200 })
  ]
});

const readStatement = (page) => page.evaluate(() => Array.from(document.querySelectorAll('.statement.printable .statementLease')).map((section) => ({
  title: section.querySelector('h4').textContent,
  rows: Array.from(section.querySelectorAll('tbody tr')).map((tr) => Array.from(tr.cells).map((td) => td.textContent)),
  total: section.querySelector('.statementTotal').textContent
})));

describe('statements', () => {
  let app;
  before(async () => { app = await openOnDocument(DOC, { time: OCTOBER }); });
  after(() => app.close());

  test('from the tenant: every lease with its months, payments and running balance', async () => {
    const { page } = app;
    await showView(page, 'tenants');
    await page.click('[data-viewtenant="T-1"]');
    await page.click('#tenantStatement');
    assert.equal(await page.textContent('.modalHead h3'), 'Rent Statement');
    assert.deepEqual(await readStatement(page), [
      {
        title: 'AGR-L-0 • Rahim • Z-9 • 1 Jan 2026 → 28 Feb 2026',
        rows: [
          ['January 2026', '৳ 1,000', '৳ 0', '৳ 0', '৳ 1,000', '3 Jan 2026 • Receipt RC-0 • Cash • ৳ 2,000', '', '৳ 1,000 advance'],
          ['February 2026', '৳ 1,000', '৳ 0', '৳ 0', '৳ 1,000', '', '', '৳ 0']
        ],
        total: 'Balance now: ৳ 0'
      },
      {
        title: 'AGR-L-1 • Rahim • A-1 • 1 Aug 2026 → —',
        rows: [
          ['August 2026', '৳ 10,500', '৳ 0', '৳ 0', '৳ 10,500', '5 Aug 2026 • Receipt 1 • Cash • ৳ 10,500', '', '৳ 0'],
          ['September 2026', '৳ 10,500', '৳ 300', '৳ -200', '৳ 10,600', '5 Sep 2026 • Receipt 2 • bKash • ৳ 5,000', '৳ 5,600', '৳ 5,600'],
          ['October 2026', '৳ 10,500', '৳ 0', '৳ 0', '৳ 10,500', '', '৳ 10,500', '৳ 16,100']
        ],
        total: 'Balance now: ৳ 16,100'
      }
    ]);
    assert.equal(await page.textContent('.statementLease:last-child .statementTotal:last-child'),
      'Unpaid: September 2026 (৳ 5,600), October 2026 (৳ 10,500)');
    await page.click('#xModal');
    assert.deepEqual(app.errors, []);
  });

  test('from the lease: that lease alone; printing shows the statement alone on white', async () => {
    const { page } = app;
    await showView(page, 'leases');
    await page.click('[data-viewlease="L-1"]');
    await page.click('#leaseStatement');
    assert.deepEqual((await readStatement(page)).map((section) => section.total), ['Balance now: ৳ 16,100']);
    await page.emulateMedia({ media: 'print' });
    try {
      const shown = await page.evaluate(() => {
        const sheet = document.querySelector('.printable');
        return {
          outside: Array.from(document.body.querySelectorAll('*')).filter((el) => !sheet.contains(el) && getComputedStyle(el).visibility === 'visible').length,
          ground: getComputedStyle(sheet).backgroundColor
        };
      });
      assert.deepEqual(shown, { outside: 0, ground: 'rgb(255, 255, 255)' });
    } finally {
      await page.emulateMedia({ media: 'screen' });
    }
  });

  test('a payment received afterwards shows at once on the dashboard and in the statement', async () => {
    const { page } = app;
    await page.click('#xModal');
    await showView(page, 'dashboard');
    assert.equal(await page.textContent('#main .grid2 .rowline .badge'), 'Due • ৳ 16,100');
    await showView(page, 'payments');
    await page.click('[data-add="payment"]');
    assert.equal(await page.inputValue('#pPaid'), '16100');
    await page.fill('#pPaid', '6000');
    await page.click('#savePayment');
    await page.click('#xModal');
    await showView(page, 'dashboard');
    assert.equal(await page.textContent('#main .grid2 .rowline .badge'), 'Part paid • ৳ 10,100');
    await showView(page, 'leases');
    await page.click('[data-viewlease="L-1"]');
    await page.click('#leaseStatement');
    const [section] = await readStatement(page);
    assert.deepEqual([section.rows[2][5], section.total], ['15 Oct 2026 • Receipt 3 • Cash • ৳ 6,000', 'Balance now: ৳ 10,100']);
    assert.deepEqual(app.errors, []);
  });
});
