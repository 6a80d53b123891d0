// A tenant who lived there before the landlord kept accounts here: the lease starts a year ago, the
// accounts from this month with what was owed at hand-over, brought forward on every paper.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitForStored } from './lib/app.mjs';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

const DECEMBER = new Date('2026-12-15T12:00:00Z');

const DOC = documentWith({
  units: [{ id: 'U-1', property: '', unit: 'A-1', floor: '1', type: '', rent: 12000, service: 1000, status: 'available', meters: '', note: '' },
    { id: 'U-2', property: '', unit: 'B-1', floor: '1', type: '', rent: 9000, service: 0, status: 'available', meters: '', note: '' }],
  tenants: [{ id: 'T-1', name: 'Rahim', phone: '01711000001' }, { id: 'T-2', name: 'Karim', phone: '01711000002' }]
});

const reminderText = (href) => decodeURIComponent(href.split('?')[1].replace(/^text=/, ''));

describe('a sitting tenant with a balance brought forward', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(DOC, { time: DECEMBER });
    page = app.page;
  });
  after(() => app.close());

  test('the lease keeps the real start; the account starts at hand-over with what was owed then', async () => {
    await showView(page, 'leases');
    await page.click('[data-add="lease"]');
    await page.fill('#lStart', '2025-12-01');
    await page.check('#lSitting');
    await page.fill('#lOpeningAmount', '20,000');
    await page.fill('#lOpeningDate', '2026-12-01');
    await page.fill('#lOpeningNote', 'owed at hand-over');
    await page.click('#saveLease');
    const stored = await waitForStored(page, (doc) => doc.leases.length === 1);
    assert.deepEqual(stored.leases[0].opening, { amount: 20000, date: '2026-12-01', note: 'owed at hand-over' });
    assert.equal(stored.leases[0].moveInReceipt, undefined, 'no deposit taken: no receipt, no serial');
    assert.equal(stored.lastReceiptSerial, undefined);

    await showView(page, 'dashboard');
    const cards = await page.$$eval('#main .cards > .stat', (all) => all.map((c) => [c.querySelector('small').textContent, c.querySelector('b').textContent]));
    assert.deepEqual(cards.filter(([label]) => /Collected|Total owed/.test(label)),
      [['Collected this month (by date received)', '৳ 0'], ['Total owed (earlier months included)', '৳ 33,000']]);
    const href = await page.getAttribute('#main .rowline a[data-reminder="whatsapp"]', 'href');
    assert.match(reminderText(href), /the balance brought forward and rent for December 2026 are due: ৳ 33,000/);
  });

  test('the dues, the statement and the settlement name the balance brought forward', async () => {
    await showView(page, 'reports');
    const dues = await page.evaluate(() => Array.from(document.querySelectorAll('#main > .panel')[1].querySelectorAll('tbody tr'))
      .map((row) => Array.from(row.cells).slice(0, 4).map((c) => c.textContent)));
    assert.deepEqual(dues, [['Rahim', 'A-1', 'Brought forward ৳ 20,000 + 1 (December 2026)', '৳ 33,000']]);

    await showView(page, 'leases');
    await page.click('#main [data-viewlease]');
    assert.match(await page.textContent('.modalBody'), /Brought forward: ৳ 20,000 • 1 Dec 2026 • owed at hand-over/);
    await page.click('#leaseStatement');
    const rows = await page.$$eval('.statementLease tbody tr', (all) => all.map((tr) => Array.from(tr.cells).map((td) => td.textContent)));
    assert.deepEqual(rows, [
      ['Brought forward (1 Dec 2026)', '', '', '', '৳ 20,000', 'owed at hand-over', '৳ 20,000', '৳ 20,000'],
      ['December 2026', '৳ 13,000', '৳ 0', '৳ 0', '৳ 13,000', '', '৳ 13,000', '৳ 33,000']
    ]);
    await page.click('#xModal');

    await page.click('#main [data-viewlease]');
    await page.click('#endLease');
    const summary = await page.$$eval('#eSummary tr', (all) => all.map((row) => row.innerText.replace(/\s+/g, ' ').trim()));
    assert.ok(summary.includes('Months unpaid Brought forward (৳ 20,000), December 2026 (৳ 13,000)'), summary.join('\n'));
    await page.click('#cancelModal');
    assert.deepEqual(app.errors, []);
  });

  test('the deposit and advance taken at move-in get a receipt, which the settlement names', async () => {
    await showView(page, 'leases');
    await page.click('[data-add="lease"]');
    await page.selectOption('#lTenant', 'T-2');
    await page.selectOption('#lUnit', 'B-1');
    await page.fill('#lDeposit', '18,000');
    await page.fill('#lAdvance', '9000');
    await page.click('#saveLease');
    assert.equal(await page.textContent('.modalHead h3'), 'Deposit & Advance Receipt');
    const copies = await page.$$eval('.receipt.printable .receiptCopy', (all) => all.map((copy) => copy.innerText));
    assert.equal(copies.length, 2, 'the tenant\'s copy and the counterfoil');
    for (const text of ['Receipt no. 1', 'Karim', 'B-1', '৳ 27,000', 'Twenty-seven thousand taka only', 'Tenant Signature', 'Owner / Manager']) {
      assert.ok(copies[1].includes(text), text);
    }
    await page.click('#xModal');
    const stored = await waitForStored(page, (doc) => doc.leases.length === 2);
    assert.equal(stored.lastReceiptSerial, 1);

    await page.click('#main tbody tr:last-child [data-viewlease]');
    await page.click('#moveInReceipt');
    assert.equal(await page.textContent('.modalHead h3'), 'Deposit & Advance Receipt');
    await page.click('#xModal');
    await page.click('#main tbody tr:last-child [data-viewlease]');
    await page.click('#endLease');
    const summary = await page.$$eval('#eSummary tr', (all) => all.map((row) => row.innerText.replace(/\s+/g, ' ').trim()));
    assert.ok(summary.includes('Deposit held ৳ 18,000 (receipt no. 1)'), summary.join('\n'));
    await page.click('#cancelModal');
    assert.deepEqual(app.errors, []);
  });
});
