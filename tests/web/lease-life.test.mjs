// The lease's whole life in the page: checks on the agreement form, ending a lease with its
// settlement sheet, deleting a tenant who still holds one, and rent increases on the anniversary.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { storedDoc, waitForStored } from './lib/app.mjs';
import { documentWith, openOnDocument, showView, tableText } from './lib/rental.mjs';

const unit = (id, code, status) => ({ id, property: 'House', unit: code, floor: '1', type: 'flat', rent: 10000, service: 500, status, meters: '', note: '' });
const tenant = (id, name, phone) => ({ id, name, phone });
const lease = (id, tenantId, name, code, start, more = {}) => ({
  id, agreementNo: `AGR-${id}`, tenantId, tenant: name, unit: code, start, end: '', monthlyRent: 12000, serviceCharge: 1000,
  deposit: 20000, advance: 5000, dueDay: 5, increment: 'বার্ষিক ৫%', status: 'active', witness1: '', witness2: '', note: '', ...more
});
const payment = (id, tenantId, month, paid) => ({
  id, tenantId, tenant: 'Rahim', unit: 'A-1', month, date: `${month}-05`, rent: 12000, service: 1000, utility: 0, other: 0, discount: 0,
  paid, method: 'নগদ', note: ''
});

const DOC = documentWith({
  units: [unit('U1', 'A-1', 'occupied'), unit('U2', 'B-1', 'occupied'), unit('U3', 'C-1', 'occupied'), unit('U4', 'D-1', 'available')],
  tenants: [tenant('T-1', 'Rahim', '01711000101'), tenant('T-2', 'Karim', '01811000202'), tenant('T-3', 'Salma', '01911000303')],
  leases: [
    lease('L-1', 'T-1', 'Rahim', 'A-1', '2026-08-01', { increment: '' }),
    lease('L-2', 'T-2', 'Karim', 'B-1', '2025-12-01', { monthlyRent: 16000, serviceCharge: 1200, deposit: 32000, advance: 0, increment: 'yearly 5%' }),
    lease('L-3', 'T-3', 'Salma', 'C-1', '2025-06-01')
  ],
  payments: [payment('RC-1', 'T-1', '2026-08', 13000), payment('RC-2', 'T-1', '2026-09', 13000)]
});

// 15 December 2026, morning in Dhaka.
const DECEMBER = { time: new Date('2026-12-15T10:00:00+06:00'), timezoneId: 'Asia/Dhaka' };

const problems = (page) => page.$$eval('.fieldProblem', (notes) => notes.map((note) => [note.id, note.textContent]));
const summary = (page) => page.$$eval('#eSummary tr', (rows) => rows.map((row) => row.innerText.replace(/\s+/g, ' ').trim()));

describe('the lease form refuses what no landlord means', () => {
  let app;
  before(async () => { app = await openOnDocument(DOC, DECEMBER); });
  after(() => app.close());

  test('a let unit, an end before the start, a due day of 45 and a negative deposit are named next to their fields', async () => {
    const { page } = app;
    await showView(page, 'leases');
    await page.click('[data-add="lease"]');
    await page.selectOption('#lUnit', 'A-1');
    await page.fill('#lStart', '2027-01-01');
    await page.fill('#lEnd', '2026-12-31');
    await page.fill('#lDue', '45');
    await page.fill('#lDeposit', '-1');
    await page.click('#saveLease');
    assert.deepEqual(await problems(page), [
      ['lUnitProblem', 'This unit is let to Rahim under an active agreement'],
      ['lEndProblem', 'The end date cannot be before the start date'],
      ['lDepositProblem', 'Must be 0 or more'],
      ['lDueProblem', 'Enter a day from 1 to 31']
    ]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'lUnit');
    assert.equal((await storedDoc(page)).leases.length, 3);

    // A second save shows each reason once.
    await page.click('#saveLease');
    assert.equal((await problems(page)).length, 4);

    await page.selectOption('#lUnit', 'D-1');
    await page.fill('#lEnd', '2027-12-31');
    await page.fill('#lDue', '10');
    await page.fill('#lDeposit', '20000');
    await page.click('#saveLease');
    const stored = await waitForStored(page, (doc) => doc.leases.length === 4);
    assert.deepEqual([stored.leases[3].unit, stored.leases[3].dueDay, stored.units[3].status], ['D-1', 10, 'occupied']);
    assert.deepEqual(app.errors, []);
  });
});

describe('ending a lease', () => {
  let app;
  before(async () => { app = await openOnDocument(DOC, DECEMBER); });
  after(() => app.close());

  test('the move-out, final charges and settlement; the sheet prints alone on white; the unit is free again', async () => {
    const { page } = app;
    await showView(page, 'leases');
    await page.click('[data-viewlease="L-1"]');
    await page.click('#endLease');
    assert.equal(await page.textContent('.modalHead h3'), 'End Agreement');
    assert.equal(await page.inputValue('#eMoveOut'), '2026-12-15');
    // August to December charged, August and September paid.
    assert.deepEqual(await summary(page), ['Final charges ৳ 0', 'Balance owed (final charges included) ৳ 39,000',
      'Months unpaid October 2026 (৳ 13,000), November 2026 (৳ 13,000), December 2026 (৳ 13,000)', 'Deposit held ৳ 20,000', 'Advance held ৳ 5,000', 'Still due from the tenant ৳ 14,000']);

    await page.fill('#eMoveOut', '2026-07-31');
    await page.click('#saveEndLease');
    assert.deepEqual(await problems(page), [['eMoveOutProblem', 'The move-out date cannot be before the start date']]);

    await page.fill('#eMoveOut', '2026-10-31');
    await page.fill('#eFinal', '1500');
    await page.dispatchEvent('#eFinal', 'change');
    assert.deepEqual(await summary(page), ['Final charges ৳ 1,500', 'Balance owed (final charges included) ৳ 14,500',
      'Months unpaid October 2026 (৳ 14,500)', 'Deposit held ৳ 20,000', 'Advance held ৳ 5,000', 'Refund to the tenant ৳ 10,500']);
    await page.fill('#eFinalNote', 'last meter reading');
    await page.click('#saveEndLease');

    assert.equal(await page.textContent('.modalHead h3'), 'Settlement Sheet');
    const sheet = await page.$eval('.settlement.printable', (el) => el.innerText);
    for (const text of ['SETTLEMENT SHEET', 'Rahim', 'A-1', 'AGR-L-1', '31 Oct 2026', 'Refund to the tenant', '৳ 10,500', 'October 2026 (৳ 14,500)',
      'last meter reading', 'Ten thousand five hundred taka only']) assert.ok(sheet.includes(text), text);

    await page.emulateMedia({ media: 'print' });
    const printed = await page.evaluate(() => {
      const sheetElement = document.querySelector('.settlement.printable');
      return {
        outside: Array.from(document.body.querySelectorAll('*'))
          .filter((el) => !sheetElement.contains(el) && getComputedStyle(el).visibility === 'visible').length,
        ground: getComputedStyle(sheetElement).backgroundColor
      };
    });
    await page.emulateMedia({ media: 'screen' });
    assert.deepEqual(printed, { outside: 0, ground: 'rgb(255, 255, 255)' });

    const doc = await storedDoc(page);
    const ended = doc.leases[0];
    assert.deepEqual([ended.status, ended.moveOut, doc.units[0].status], ['ended', '2026-10-31', 'available']);
    assert.deepEqual(ended.settlement, {
      moveOut: '2026-10-31', finalCharges: 1500, finalNote: 'last meter reading', owed: 14500, deposit: 20000, advance: 5000,
      held: 25000, refund: 10500, due: 0, unpaidMonths: [{ month: '2026-10', amount: 14500 }], date: '2026-12-15'
    });

    // Marked in the list, kept with its history, never offered for new money.
    await page.click('#xModal');
    assert.equal(await page.getAttribute('#main tbody tr:first-child', 'class'), 'endedRow');
    assert.deepEqual((await tableText(page)).rows[0].slice(4, 8), ['\nMoved out 31 Oct 2026', '৳ 12,000 + ৳ 1,000', '৳ 20,000', 'Ended']);
    await page.click('[data-viewlease="L-1"]');
    assert.deepEqual(await page.$$eval('.modalFoot button', (buttons) => buttons.map((b) => b.id)), ['recordHistory', 'leaseStatement', 'settlementSheet']);
    await page.click('#leaseStatement');
    assert.match(await page.textContent('.statement'), /Settled from deposit and advance • ৳ 14,500/);
    assert.match(await page.textContent('.statementTotal'), /Balance now: ৳ 0/);
    await page.click('#xModal');
    await showView(page, 'payments');
    await page.click('[data-add="payment"]');
    assert.deepEqual(await page.$$eval('#pLease option', (options) => options.map((o) => o.value)), ['L-2', 'L-3']);
    await page.click('#cancelModal');
    assert.deepEqual(app.errors, []);
  });

  test('deleting a tenant who holds an active lease asks first, then ends it today with its settlement', async () => {
    const { page } = app;
    await showView(page, 'tenants');
    const questions = [];
    const answer = (accept) => page.once('dialog', (dialog) => {
      questions.push(dialog.message());
      return accept ? dialog.accept() : dialog.dismiss();
    });
    answer(false);
    await page.click('[data-deltype="tenants"][data-delid="T-2"]');
    assert.match(questions[0], /^This tenant holds an active agreement\. End it today/);
    assert.deepEqual((await storedDoc(page)).tenants.map((t) => t.id), ['T-1', 'T-2', 'T-3']);

    answer(true);
    await page.click('[data-deltype="tenants"][data-delid="T-2"]');
    const doc = await waitForStored(page, (d) => d.tenants.length === 2);
    const ended = doc.leases.find((l) => l.id === 'L-2');
    // December 2025 to December 2026 unpaid: 13 × 17,200, less the deposit of 32,000.
    assert.deepEqual([ended.status, ended.moveOut, ended.settlement.owed, ended.settlement.due], ['ended', '2026-12-15', 223600, 191600]);
    assert.equal(doc.units[1].status, 'available');
    await showView(page, 'dashboard');
    assert.deepEqual(await page.$$eval('#main .grid2 .panel:first-child .rowline b', (names) => names.map((b) => b.textContent)), ['Salma • C-1']);
    // What is still owed stays in the dues.
    await showView(page, 'reports');
    assert.match(await page.textContent('#main'), /Karim/);
    assert.deepEqual(app.errors, []);
  });
});

describe('rent increases on the anniversary', () => {
  let app;
  before(async () => { app = await openOnDocument(DOC, DECEMBER); });
  after(() => app.close());

  test('the dashboard lists those due; a confirmed rent applies from the anniversary, a skipped one leaves the rent', async () => {
    const { page } = app;
    const lines = () => page.$$eval('#rentIncreases .rowline', (rows) => rows.map((row) => row.querySelector('div').innerText.replace(/\s+/g, ' ').trim()));
    assert.deepEqual(await lines(), [
      'Karim • B-1 ৳ 16,000 → ৳ 16,800 • from December 2026 • yearly 5%',
      'Salma • C-1 ৳ 12,000 → ৳ 12,600 • from June 2026 • বার্ষিক ৫%'
    ]);
    await page.click('.topbar [data-lang="bn"]');
    assert.deepEqual(await lines(), [
      'Karim • B-১ ৳ ১৬,০০০ → ৳ ১৬,৮০০ • ডিসেম্বর ২০২৬ থেকে • yearly 5%',
      'Salma • C-১ ৳ ১২,০০০ → ৳ ১২,৬০০ • জুন ২০২৬ থেকে • বার্ষিক ৫%'
    ]);
    await page.click('.topbar [data-lang="en"]');
    await page.click('[data-raiserent="L-2"]');
    assert.deepEqual([await page.inputValue('#riFrom'), await page.inputValue('#riRent')], ['2026-12', '16800']);
    await page.fill('#riRent', '-5');
    await page.click('#saveRaise');
    assert.deepEqual(await problems(page), [['riRentProblem', 'Must be 0 or more']]);
    await page.fill('#riRent', '16500');
    await page.click('#saveRaise');
    let doc = await waitForStored(page, (d) => d.leases[1].monthlyRent === 16500);
    assert.deepEqual(doc.leases[1].rentChanges, [{ from: '2026-12', rent: 16500, previous: 16000, rule: 'yearly 5%', date: '2026-12-15' }]);

    page.once('dialog', (dialog) => dialog.accept());
    await page.click('[data-skipraise="L-3"]');
    doc = await waitForStored(page, (d) => Array.isArray(d.leases[2].rentChanges));
    assert.deepEqual([doc.leases[2].monthlyRent, doc.leases[2].rentChanges], [12000, [{ from: '2026-06', skipped: true, date: '2026-12-15' }]]);
    assert.equal(await page.$('#rentIncreases'), null);

    // The detail window reads the change back; the statement charges each month the rent it had.
    await showView(page, 'leases');
    await page.click('[data-viewlease="L-2"]');
    assert.match(await page.textContent('.modalBody'), /Rent changesDecember 2026: ৳ 16,000 → ৳ 16,500 \(yearly 5%\)/);
    await page.click('#leaseStatement');
    const rows = await page.$$eval('.statement tbody tr', (trs) => trs.map((tr) => [tr.cells[0].textContent, tr.cells[1].textContent]));
    assert.deepEqual(rows.slice(-2), [['November 2026', '৳ 17,200'], ['December 2026', '৳ 17,700']]);
    assert.deepEqual(app.errors, []);
  });
});
