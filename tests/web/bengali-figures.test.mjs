// Figures as a Bangladeshi reader expects them: Bengali digits, day and month names in Bengali mode,
// South Asian grouping in English; Bengali digits typed on a Bengali keyboard into amounts, dates
// and months are stored as the digits 0–9.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { storedDoc, waitForStored } from './lib/app.mjs';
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

  test('Bengali mode: receipt and agreement numbers, unit codes, dates, months, counts and money in Bengali digits', async () => {
    const { page } = app;
    await showView(page, 'payments');
    assert.deepEqual((await firstRow(page)).slice(0, 6),
      ['৪২', 'অক্টোবর ২০২৬', 'RahimA-১', '৫ অক্টোবর ২০২৬', '৳ ১২,৩৪,৫৬৭', '৳ ১২,৩৪,৫৬৭']);
    assert.equal(await page.textContent('#main .listCount'), 'মোট ১টি');
    await showView(page, 'leases');
    assert.deepEqual((await firstRow(page)).slice(0, 5), ['AGR-২০২৬-০৭', 'Rahim', 'A-১', '১ অক্টোবর ২০২৬', '৩০ সেপ্টেম্বর ২০২৭']);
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

describe('one script in Bengali mode', () => {
  const doc = documentWith({
    units: [{ id: 'U1', unit: '1A', property: 'House', floor: '1', status: 'occupied', rent: 9000 }],
    tenants: [{ id: 'T1', name: 'Rahim', phone: '01711000101', idType: 'জাতীয় পরিচয়পত্র (NID)', idNo: '1990123456789' }],
    leases: [{ id: 'L1', agreementNo: 'AGR-7', tenantId: 'T1', tenant: 'Rahim', unit: '1A', unitId: 'U1', start: '2026-01-01',
      end: '2026-12-31', monthlyRent: 9000, serviceCharge: 0, status: 'active' }],
    payments: [{ id: 'P1', serial: 42, tenantId: 'T1', tenant: 'Rahim', unit: '1A', unitId: 'U1', month: '2026-10', date: '2026-10-05',
      rent: 9000, service: 0, utility: 0, other: 0, discount: 0, paid: 9000, method: 'নগদ মোবাইল', note: '' }]
  });
  let app;
  before(async () => { app = await openOnDocument(doc, { time: OCTOBER, lang: 'bn' }); });
  after(() => app.close());

  // The first copy of the open receipt: the line naming tenant, unit and month, and the method.
  const receiptLines = (page) => page.evaluate(() => {
    const copy = document.querySelector('.receiptCopy');
    const method = Array.from(copy.querySelectorAll('.receiptTables tr'))
      .find((row) => ['পদ্ধতি', 'Method'].includes(row.querySelector('th').textContent));
    return { party: copy.querySelector('.receiptParty').textContent, method: method.querySelector('td').textContent };
  });

  test('unit codes, floors, NIDs, the receipt, the clock and the chart in Bengali digits; stored values keep theirs', async () => {
    const { page } = app;
    await showView(page, 'payments');
    await page.click('[data-receipt="P1"]');
    assert.deepEqual(await receiptLines(page), {
      party: 'ভাড়াটিয়া: Rahim • ইউনিট: ১A • ভাড়ার মাস: অক্টোবর ২০২৬',
      method: 'নগদ (মোবাইল)'
    });
    await page.keyboard.press('Escape');

    await showView(page, 'units');
    assert.deepEqual(await page.$eval('.unit-card', (card) => [card.querySelector('h4').textContent, card.querySelector('small').textContent]),
      ['১A', 'House • ১']);
    await showView(page, 'tenants');
    assert.equal(await page.textContent('.tenant-card p:nth-of-type(2)'), '🪪 জাতীয় পরিচয়পত্র (NID): ১৯৯০১২৩৪৫৬৭৮৯');
    assert.equal(await page.textContent('.tenant-card p:nth-of-type(3)'), '🏠 ১A');

    // A 24-hour clock: no AM or PM, no Latin digit.
    await page.waitForFunction(() => document.getElementById('clock').textContent !== '');
    assert.match(await page.textContent('#clock'), /^[০-৯]{1,2} \S+, [০-৯]{4}, [০-৯]{2}:[০-৯]{2}$/);

    await showView(page, 'reports');
    const labels = await page.$$eval('.barChart svg text', (texts) => texts.map((text) => text.textContent));
    assert.deepEqual(labels.slice(1), ['নভেম্বর', '২০২৫', 'ডিসেম্বর', 'জানুয়ারি', '২০২৬', 'ফেব্রুয়ারি', 'মার্চ', 'এপ্রিল', 'মে', 'জুন', 'জুলাই',
      'আগস্ট', 'সেপ্টেম্বর', 'অক্টোবর']);

    const stored = await storedDoc(page);
    assert.deepEqual([stored.units[0].unit, stored.units[0].floor, stored.tenants[0].idNo, stored.payments[0].method],
      ['1A', '1', '1990123456789', 'নগদ মোবাইল']);
    assert.deepEqual(app.errors, []);
  });

  test('on a phone the receipt\'s amounts keep to one line inside the sheet', async () => {
    const { page } = app;
    await page.setViewportSize({ width: 390, height: 844 });
    try {
      await page.evaluate(async () => {
        document.querySelector('#nav [data-view="payments"]').click();
      });
      await page.click('[data-receipt="P1"]');
      const cells = await page.$$eval('.receiptTables td:not(.receiptNote)', (tds) => tds.map((td) => {
        const range = document.createRange();
        range.selectNodeContents(td);
        const lines = new Set(Array.from(range.getClientRects()).map((rect) => Math.round(rect.top)));
        const sheet = td.closest('.receipt').getBoundingClientRect();
        return { text: td.textContent, lines: lines.size, inside: td.getBoundingClientRect().right <= sheet.right };
      }));
      assert.ok(cells.some((cell) => cell.text === '৳ ৯,০০০'));
      assert.deepEqual(cells.filter((cell) => cell.lines !== 1 || !cell.inside), []);
      await page.keyboard.press('Escape');
    } finally {
      await page.setViewportSize({ width: 1366, height: 768 });
    }
  });

  test('English mode: methods in English, unit codes as stored; a search finds by either name', async () => {
    const { page } = app;
    await page.click('.topbar [data-lang="en"]');
    await showView(page, 'payments');
    assert.equal(await page.textContent('#main tbody tr td:nth-child(7)'), 'Nagad');
    await page.click('[data-receipt="P1"]');
    assert.deepEqual(await receiptLines(page), { party: 'Tenant: Rahim • Unit: 1A • Rent month: October 2026', method: 'Nagad' });
    await page.keyboard.press('Escape');
    const search = '#main .listbar input[type="search"]';
    const rowsShown = (count) => page.waitForFunction((n) => document.querySelectorAll('#main tbody [data-receipt]').length === n, count);
    for (const words of ['nagad', 'নগদ মোবাইল', 'নগদ (মোবাইল)', '১A']) {
      await page.fill(search, 'bkash');
      await rowsShown(0);
      await page.fill(search, words);
      await rowsShown(1);
    }
    assert.deepEqual(app.errors, []);
  });
});
