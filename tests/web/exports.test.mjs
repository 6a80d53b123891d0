// CSV downloads: real files saved by the browser and read back with a CSV parser. A list's file
// holds every row its search keeps, on all pages; headers follow the page's language; Bengali text
// survives; a formula-looking text stays text.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { parse } from 'csv-parse/sync';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

const DAY = new Date('2026-12-15T06:00:00Z');
const RAHIM = 'রহিম উদ্দিন';
const FORMULA = '=HYPERLINK("http://example.com/x","বিল")';

const lease = (i, tenant, unit) => ({
  id: `L-${i}`, agreementNo: `AGR-2026-00${i}`, tenantId: `T-${i}`, tenant, unit, start: '2026-11-01', end: '',
  monthlyRent: 1000, serviceCharge: 0, deposit: 0, status: 'active'
});
// 60 payments of each tenant, more than a page of the list for each.
const PAYMENTS = Array.from({ length: 120 }, (_, i) => ({
  id: `RC-${i}`, serial: i + 1, tenantId: i % 2 ? 'T-2' : 'T-1', tenant: i % 2 ? 'Karim' : RAHIM, unit: i % 2 ? 'A-2' : 'A-1',
  month: '2026-11', date: '2026-11-05', rent: 1000, service: 0, utility: 0, other: 0, discount: 0, paid: 10, method: 'নগদ',
  note: i === 0 ? FORMULA : ''
}));
const DOC = documentWith({
  units: [{ id: 'U-1', unit: 'A-1', status: 'occupied' }, { id: 'U-2', unit: 'A-2', status: 'occupied' }],
  tenants: [{ id: 'T-1', name: RAHIM, phone: '01711000101' }, { id: 'T-2', name: 'Karim', phone: '+8801811000102' }],
  leases: [lease(1, RAHIM, 'A-1'), lease(2, 'Karim', 'A-2')],
  payments: PAYMENTS,
  lastReceiptSerial: 120
});

// Presses the button, lets the browser save the file and reads it: its name, whether it starts with
// the UTF-8 byte-order mark, and its rows.
async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  const bytes = await readFile(await file.path());
  return {
    name: file.suggestedFilename(),
    bom: bytes.subarray(0, 3).toString('hex') === 'efbbbf',
    rows: parse(bytes, { bom: true })
  };
}

describe('CSV downloads', () => {
  let app;
  before(async () => { app = await openOnDocument(DOC, { time: DAY }); });
  after(() => app.close());

  test('every list view offers its download in the search bar', async () => {
    const { page } = app;
    const views = [['dashboard', '#listExport'], ['units', '#listExport'], ['tenants', '#listExport'], ['leases', '#listExport'],
      ['payments', '#listExport'], ['utilities', '#listExport'], ['vehicles', '#listExport'], ['maintenance', '#listExport'],
      ['visitors', '#listExport'], ['expenses', '#listExport'], ['notices', '#listExport'], ['reports', '#duesListExport']];
    const found = [];
    for (const [view, selector] of views) {
      await showView(page, view);
      found.push([view, await page.$eval(`#main .listbar ${selector}`, (button) => [button.textContent, button.title])]);
    }
    const title = 'Every row this search and filter keep, all pages, as a CSV file (Excel/LibreOffice)';
    assert.deepEqual(found, views.map(([view]) => [view, ['⬇ CSV', title]]));
    assert.deepEqual(app.errors, []);
  });

  test('a searched list: every kept row of all pages, amounts as numbers, a formula kept as text', async () => {
    const { page } = app;
    await showView(page, 'payments');
    await page.fill('#listSearch', 'রহিম');
    assert.equal(await page.textContent('#main .listCount'), '60 of 120 match');
    assert.equal(await page.locator('#main tbody tr').count(), 50);
    const file = await download(page, '#listExport');
    assert.equal(file.name, 'payments-2026-12-15.csv');
    assert.equal(file.bom, true);
    assert.deepEqual(file.rows[0], ['Receipt', 'Rent month', 'Tenant', 'Unit', 'Payment date', 'Rent', 'Service', 'Utility',
      'Other', 'Discount', 'Total bill', 'Paid', 'Method', 'Note']);
    assert.equal(file.rows.length, 61);
    assert.deepEqual(new Set(file.rows.slice(1).map((row) => row[2])), new Set([RAHIM]));
    // Newest first, as the list shows them; the first payment made is last.
    assert.deepEqual(file.rows[60], ['1', '2026-11', RAHIM, 'A-1', '2026-11-05', '1000', '0', '0', '0', '0', '1000', '10', 'নগদ', "'" + FORMULA]);
    await page.fill('#listSearch', '');
    assert.deepEqual(app.errors, []);
  });

  test('in Bengali: headers in Bengali, stored values as stored', async () => {
    const { page } = app;
    await page.click('.topbar [data-lang="bn"]');
    try {
      await showView(page, 'tenants');
      const file = await download(page, '#listExport');
      assert.equal(file.name, 'tenants-2026-12-15.csv');
      assert.deepEqual(file.rows.map((row) => row.slice(0, 5)), [
        ['পূর্ণ নাম', 'মোবাইল নম্বর', 'বিকল্প মোবাইল', 'ই-মেইল', 'বর্তমান ইউনিট'],
        [RAHIM, '01711000101', '', '', 'A-1'],
        ['Karim', "'+8801811000102", '', '', 'A-2']
      ]);
    } finally {
      await page.click('.topbar [data-lang="en"]');
    }
    assert.deepEqual(app.errors, []);
  });

  test('the dues of the reports, and the statements of a tenant and of a lease', async () => {
    const { page } = app;
    await showView(page, 'reports');
    const dues = await download(page, '#duesListExport');
    assert.equal(dues.name, 'dues-2026-12-15.csv');
    assert.deepEqual(dues.rows, [
      ['Tenant', 'Unit', 'Agreement no.', 'Months owed', 'First month owed', 'Last month owed', 'Brought forward, unpaid', 'Owed'],
      [RAHIM, 'A-1', 'AGR-2026-001', '2', '2026-11', '2026-12', '0', '1400'],
      ['Karim', 'A-2', 'AGR-2026-002', '2', '2026-11', '2026-12', '0', '1400']
    ]);
    await showView(page, 'tenants');
    await page.click('[data-viewtenant="T-1"]');
    await page.click('#tenantStatement');
    const statement = await download(page, '#statementCsv');
    assert.equal(statement.name, 'statement-T-1-2026-12-15.csv');
    // Month, rent + service, utility, other − discount, total, paid, settled, unpaid of the month, balance.
    assert.deepEqual(statement.rows.slice(1).map((row) => row.slice(3, 12)), [
      ['2026-11', '1000', '0', '0', '1000', '600', '0', '400', '400'],
      ['2026-12', '1000', '0', '0', '1000', '0', '0', '1000', '1400']
    ]);
    await page.click('#xModal');
    await showView(page, 'leases');
    await page.click('[data-viewlease="L-2"]');
    await page.click('#leaseStatement');
    const one = await download(page, '#statementCsv');
    assert.deepEqual([one.name, one.rows.length, one.rows[1].slice(0, 4)], ['statement-AGR-2026-002-2026-12-15.csv', 3, ['AGR-2026-002', 'Karim', 'A-2', '2026-11']]);
    await page.click('#xModal');
    assert.deepEqual(app.errors, []);
  });
});
