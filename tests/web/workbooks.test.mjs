// Excel downloads: real .xlsx files saved by the browser and opened with Debian's LibreOffice, which
// reads every cell back. Phones, ID, receipt, agreement and unit numbers stay text as typed (leading
// zeros, all 17 digits), amounts are numbers, dates are dates, headers follow the page's language.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';
import { readWithLibreOffice } from './lib/libreoffice.mjs';

const DAY = new Date('2026-12-15T06:00:00Z');
const RAHIM = 'রহিম উদ্দিন';
const NID = '19852694512345678';
const FORMULA = '=HYPERLINK("http://example.com/x","বিল")';

const lease = (i, tenant, unit, agreementNo) => ({
  id: `L-${i}`, agreementNo, tenantId: `T-${i}`, tenant, unit, start: '2026-11-01', end: '',
  monthlyRent: 12000, serviceCharge: 500, deposit: 0, status: 'active'
});
const payment = (serial, tenantId, tenant, unit, paid) => ({
  id: `RC-${serial}`, serial, tenantId, tenant, unit, month: '2026-11', date: '2026-11-05', rent: 12000, service: 500,
  utility: 0, other: 0, discount: 0, paid, method: 'নগদ', note: ''
});
const DOC = documentWith({
  units: [{ id: 'U-1', unit: '0101', status: 'occupied' }, { id: 'U-2', unit: 'A-2', status: 'occupied' }],
  tenants: [
    { id: 'T-1', name: RAHIM, phone: '01711000001', idType: 'জাতীয় পরিচয়পত্র (NID)', idNo: NID, dob: '1990-04-15' },
    { id: 'T-2', name: 'Karim', phone: '+8801811000102', idNo: '0012345', note: FORMULA }
  ],
  leases: [lease(1, RAHIM, '0101', '007'), lease(2, 'Karim', 'A-2', 'AGR-2026-002')],
  payments: [payment(1, 'T-1', RAHIM, '0101', 12500), payment(2, 'T-2', 'Karim', 'A-2', 6000.5)],
  lastReceiptSerial: 2
});

describe('Excel downloads', () => {
  let app;
  let dir;
  before(async () => {
    app = await openOnDocument(DOC, { time: DAY });
    dir = await mkdtemp(join(tmpdir(), 'tovra-workbooks-'));
  });
  after(async () => {
    await app.close();
    await rm(dir, { recursive: true, force: true });
  });

  // Presses the button and saves the file the browser takes under the name it suggests.
  async function download(selector) {
    const [file] = await Promise.all([app.page.waitForEvent('download'), app.page.click(selector)]);
    const path = join(dir, file.suggestedFilename());
    await file.saveAs(path);
    return path;
  }

  test('every list view offers an Excel download beside its CSV', async () => {
    const { page } = app;
    const views = [['dashboard', 'listExport'], ['units', 'listExport'], ['tenants', 'listExport'], ['leases', 'listExport'],
      ['payments', 'listExport'], ['utilities', 'listExport'], ['vehicles', 'listExport'], ['maintenance', 'listExport'],
      ['visitors', 'listExport'], ['expenses', 'listExport'], ['notices', 'listExport'], ['reports', 'duesListExport']];
    const found = [];
    for (const [view, id] of views) {
      await showView(page, view);
      found.push([view, await page.$eval(`#main .listbar #${id}`, (csv) => [csv.nextElementSibling.id, csv.nextElementSibling.textContent, csv.nextElementSibling.title])]);
    }
    const title = 'Every row this search and filter keep, all pages, as an Excel workbook (.xlsx): phone and ID numbers as text, amounts as numbers, dates as dates';
    assert.deepEqual(found, views.map(([view, id]) => [view, [`${id}Excel`, '⬇ Excel', title]]));
    assert.deepEqual(app.errors, []);
  });

  test('the tenants (in Bengali), a searched payments list and a statement, read back by LibreOffice', async () => {
    const { page } = app;
    await page.click('.topbar [data-lang="bn"]');
    let tenants;
    try {
      await showView(page, 'tenants');
      tenants = await download('#listExportExcel');
    } finally {
      await page.click('.topbar [data-lang="en"]');
    }
    await showView(page, 'payments');
    await page.fill('#listSearch', 'রহিম');
    assert.equal(await page.textContent('#main .listCount'), '1 of 2 match');
    const payments = await download('#listExportExcel');
    await page.fill('#listSearch', '');
    await showView(page, 'tenants');
    await page.click('[data-viewtenant="T-2"]');
    await page.click('#tenantStatement');
    const statement = await download('#statementXlsx');
    await page.click('#xModal');
    assert.deepEqual([tenants, payments, statement].map((path) => path.slice(dir.length + 1)),
      ['tenants-2026-12-15.xlsx', 'payments-2026-12-15.xlsx', 'statement-T-2-2026-12-15.xlsx']);

    const [tenantBook, paymentBook, statementBook] = await readWithLibreOffice([tenants, payments, statement]);
    // Text cells as typed; "#" marks a number cell as LibreOffice shows it, a date with its format.
    const tenantRows = tenantBook['ভাড়াটিয়া'];
    const columns = (row) => [row[0], row[1], row[4], row[5], row[6], row[8], row[24]];
    assert.deepEqual(tenantRows.map(columns), [
      ['পূর্ণ নাম', 'মোবাইল নম্বর', 'বর্তমান ইউনিট', 'পরিচয়পত্রের ধরন', 'পরিচয়পত্র নম্বর', 'জন্মতারিখ', 'নোট'],
      [RAHIM, '01711000001', '0101', 'জাতীয় পরিচয়পত্র (NID)', NID, '#1990-04-15', ''],
      ['Karim', '+8801811000102', 'A-2', '', '0012345', '', FORMULA]
    ]);
    assert.deepEqual(paymentBook, {
      'Rent & Receipts': [
        ['Receipt', 'Rent month', 'Tenant', 'Unit', 'Payment date', 'Rent', 'Service', 'Utility', 'Other', 'Discount', 'Total bill', 'Paid', 'Method', 'Note'],
        ['1', '2026-11', RAHIM, '0101', '#2026-11-05', '#12000', '#500', '#0', '#0', '#0', '#12500', '#12500', 'নগদ', '']
      ]
    });
    const statementRows = statementBook['Rent Statement'];
    assert.deepEqual(statementRows.map((row) => row.slice(0, 13)), [
      ['Agreement no.', 'Tenant', 'Unit', 'Month', 'Rent + service', 'Utility', 'Other − discount', 'Total bill', 'Paid',
        'Settled from deposit and advance', 'Unpaid of the month', 'Balance', 'Payments (date • receipt • method • amount)'],
      ['AGR-2026-002', 'Karim', 'A-2', '2026-11', '#12500', '#0', '#0', '#12500', '#6000.5', '#0', '#6499.5', '#6499.5', '2026-11-05 • Receipt 2 • নগদ • 6000.5'],
      ['AGR-2026-002', 'Karim', 'A-2', '2026-12', '#12500', '#0', '#0', '#12500', '#0', '#0', '#12500', '#18999.5', '']
    ]);
    assert.deepEqual(app.errors, []);
  });
});
