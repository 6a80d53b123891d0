// Figures as a Bangladeshi reader expects them: Bengali digits, day and month names in Bengali mode,
// South Asian grouping in English; Bengali digits typed on a Bengali keyboard into amounts, dates
// and months are stored as the digits 0–9.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitForStored } from './lib/app.mjs';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

const OCTOBER = new Date('2026-10-15T12:00:00Z');

const DOC = documentWith({
  units: [{ id: 'U1', unit: 'A-1', property: 'House', status: 'occupied', rent: 1234567 }],
  tenants: [{ id: 'T1', name: 'Rahim', phone: '01711000101' }],
  leases: [{ id: 'L1', agreementNo: 'AGR-2026-07', tenantId: 'T1', tenant: 'Rahim', unit: 'A-1', start: '2026-10-01', end: '2027-09-30',
    monthlyRent: 1234567, serviceCharge: 0, status: 'active' }],
  payments: [{ id: 'P1', serial: 42, tenantId: 'T1', tenant: 'Rahim', unit: 'A-1', month: '2026-10', date: '2026-10-05', rent: 1234567,
    service: 0, utility: 0, other: 0, discount: 0, paid: 1234567, method: 'নগদ' }]
});

const firstRow = (page) => page.$eval('#main tbody tr', (row) => Array.from(row.cells).map((cell) => cell.textContent.trim()));

describe('figures on screen', () => {
  let app;
  before(async () => { app = await openOnDocument(DOC, { time: OCTOBER, lang: 'bn' }); });
  after(() => app.close());

  test('Bengali mode: receipt and agreement numbers, dates, months, counts and money in Bengali digits', async () => {
    const { page } = app;
    await showView(page, 'payments');
    assert.deepEqual((await firstRow(page)).slice(0, 6),
      ['৪২', 'অক্টোবর ২০২৬', 'RahimA-1', '৫ অক্টোবর ২০২৬', '৳ ১২,৩৪,৫৬৭', '৳ ১২,৩৪,৫৬৭']);
    assert.equal(await page.textContent('#main .listCount'), 'মোট ১টি');
    await showView(page, 'leases');
    assert.deepEqual((await firstRow(page)).slice(0, 5), ['AGR-২০২৬-০৭', 'Rahim', 'A-1', '১ অক্টোবর ২০২৬', '৩০ সেপ্টেম্বর ২০২৭']);
    assert.equal(await page.textContent('#nav [data-view="tenants"] em'), '১');
  });

  test('English mode: amounts grouped in lakhs and crores, dates with the month\'s short name', async () => {
    const { page } = app;
    await page.click('.topbar [data-lang="en"]');
    await showView(page, 'payments');
    assert.deepEqual((await firstRow(page)).slice(0, 6), ['42', 'October 2026', 'RahimA-1', '5 Oct 2026', '৳ 12,34,567', '৳ 12,34,567']);
    assert.deepEqual(app.errors, []);
  });
});

describe('Bengali digits typed into a form', () => {
  test('amounts, a date and a month typed with Bengali digits are stored as digits; a date that does not exist is refused', async () => {
    const app = await openOnDocument(DOC, { time: OCTOBER });
    try {
      const { page } = app;
      await showView(page, 'payments');
      await page.click('#main [data-add="payment"]');
      await page.fill('#pMonth', '');
      await page.locator('#pMonth').pressSequentially('২০২৬-১১');
      await page.fill('#pDate', '');
      await page.locator('#pDate').pressSequentially('২০২৬-১১-৩১');
      for (const id of ['#pRent', '#pPaid']) {
        await page.fill(id, '');
        await page.locator(id).pressSequentially('১২৩৪৫');
      }
      await page.click('#savePayment');
      assert.equal(await page.textContent('#pDateProblem'), 'Enter the date as year-month-day, such as 2026-12-15');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'pDate');

      // A pick from the calendar is written into the typed field as stored text.
      await page.$eval('#pDate + .datePick', (picker) => {
        picker.value = '2026-11-02';
        picker.dispatchEvent(new Event('change', { bubbles: true }));
      });
      assert.equal(await page.inputValue('#pDate'), '2026-11-02');
      await page.click('#savePayment');
      const stored = await waitForStored(page, (doc) => doc.payments.length === 2);
      const payment = stored.payments[1];
      assert.deepEqual([payment.month, payment.date, payment.rent, payment.paid], ['2026-11', '2026-11-02', 12345, 12345]);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});
