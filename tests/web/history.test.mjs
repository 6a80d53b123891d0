// A record's history in its detail window, bringing a deleted record back from the settings, and the
// dashboard's list of records left at odds.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openWithModules, waitForStored } from './lib/app.mjs';
import { collectDialogs } from './lib/fixture.mjs';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

// The history window's entries, newest first: the head line and each change line.
const readHistory = (page) => page.$$eval('.historyList > .historyEntry', (entries) => entries.map((entry) => ({
  head: entry.querySelector(':scope > div').textContent,
  changes: Array.from(entry.querySelectorAll('.historyChanges > li')).map((li) => li.textContent)
})));

async function openHistory(page) {
  await page.click('#recordHistory');
  await page.waitForSelector('#historyEntries .historyList, #historyEntries .listEmpty');
}

describe('history of a record', () => {
  test('a payment whose amount was changed shows amount: before → after, in either language', async () => {
    const { page, close } = await openWithModules();
    try {
      const edited = await page.evaluate(async () => {
        const { records } = await import('./src/store/document.js');
        const { commit } = await import('./src/ui/changes.js');
        const payment = records('payments')[0];
        const before = payment.paid;
        // Resolves once the change is kept on the device.
        const stored = await commit((doc) => { doc.payments.find((item) => item.id === payment.id).paid = before + 500; });
        return { id: payment.id, before, stored };
      });
      assert.equal(edited.stored, true);
      const taka = (amount, locale) => `৳ ${new Intl.NumberFormat(locale).format(amount)}`;

      await page.click('.topbar [data-lang="en"]');
      await showView(page, 'payments');
      await page.click(`[data-receipt="${edited.id}"]`);
      await openHistory(page);
      const english = await readHistory(page);
      assert.equal(english.length, 1);
      assert.match(english[0].head, /^Changed • \d{1,2} [A-Z][a-z]{2} \d{4}, \d{2}:\d{2} • this window$/);
      assert.deepEqual(english[0].changes, [`Paid: ${taka(edited.before, 'en-IN')} → ${taka(edited.before + 500, 'en-IN')}`]);
      // The way back leads to the receipt.
      await page.click('.modalFoot [data-receipt]');
      assert.equal(await page.textContent('.modalHead h3'), 'Rent Receipt');

      await page.click('#xModal');
      await page.click('.topbar [data-lang="bn"]');
      await page.click(`[data-receipt="${edited.id}"]`);
      await openHistory(page);
      const bengali = await readHistory(page);
      assert.match(bengali[0].head, /^পরিবর্তন • [০-৯]{1,2} \S+ [০-৯]{4}, [০-৯]{2}:[০-৯]{2} • এই উইন্ডো$/);
      assert.deepEqual(bengali[0].changes, [`আদায়: ${taka(edited.before, 'bn-BD')} → ${taka(edited.before + 500, 'bn-BD')}`]);
    } finally {
      await close();
    }
  });
});

const RAHIM = { id: 'T1', name: 'Rahim', phone: '01711111111', idType: 'পাসপোর্ট', idNo: 'P-1', note: 'second floor' };
const KARIM = { id: 'T2', name: 'Karim', phone: '01722222222' };

describe('deleted records', () => {
  test('a tenant deleted in the list comes back from the settings as it was, without the ended agreement', async () => {
    const doc = documentWith({
      units: [{ id: 'U1', unit: 'A-1', status: 'occupied', rent: 10000 }],
      tenants: [RAHIM, KARIM],
      leases: [{ id: 'L1', agreementNo: 'AGR-1', tenantId: 'T1', tenant: 'Rahim', unit: 'A-1', unitId: 'U1', start: '2026-01-01', monthlyRent: 10000, status: 'active' }]
    });
    const { page, errors, close } = await openOnDocument(doc);
    try {
      const questions = collectDialogs(page);
      await showView(page, 'tenants');
      await page.click('[data-deltype="tenants"][data-delid="T1"]');
      const deleted = await waitForStored(page, (stored) => !stored.tenants.some((tenant) => tenant.id === 'T1'));
      assert.equal(questions.length, 1);
      assert.equal(deleted.leases[0].status, 'ended');

      await showView(page, 'settings');
      const line = page.locator('#deletedPanel .rowline', { has: page.locator('[data-restore="tenants"][data-restoreid="T1"]') });
      await page.waitForFunction(() => document.querySelector('#deletedPanel [data-deletedtitle="tenants/T1"]')?.textContent === 'Rahim • 01711111111');
      assert.match(await line.locator('small').textContent(), /^Tenant • deleted \d{1,2} [A-Z][a-z]{2} \d{4}, \d{2}:\d{2}$/);

      // Its history says it was deleted, and offers to bring it back.
      await line.locator('[data-history]').click();
      await page.waitForSelector('#historyEntries .historyList');
      assert.equal(await page.textContent('.modalHead h3'), 'History • Tenant: Rahim • 01711111111');
      assert.match((await readHistory(page))[0].head, /^Deleted • .* • this window$/);
      await page.click('.modalFoot [data-restore="tenants"]');

      const back = await waitForStored(page, (stored) => stored.tenants.some((tenant) => tenant.id === 'T1'));
      assert.deepEqual(back.tenants.find((tenant) => tenant.id === 'T1'), RAHIM);
      assert.equal(back.leases[0].status, 'ended');
      // The history window now says it was brought back and leads to the tenant's details.
      await page.waitForFunction(() => document.querySelector('.historyList > .historyEntry b')?.textContent === 'Brought back');
      await page.click('.modalFoot [data-viewtenant="T1"]');
      assert.equal(await page.textContent('.modalHead h3'), 'Rahim');
      await page.click('#xModal');
      assert.equal(await page.locator('#deletedPanel [data-restore]').count(), 0);
      assert.equal(await page.textContent('#deletedPanel .listEmpty'), 'No deleted records');

      await showView(page, 'tenants');
      assert.deepEqual(await page.$$eval('.tenant-grid h4', (names) => names.map((name) => name.textContent)), ['Karim', 'Rahim']);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('records at odds', () => {
  test('two active agreements on one unit are listed on the dashboard, with each to open, until it is settled', async () => {
    const lease = (id, tenantId, tenant) => ({ id, agreementNo: 'AGR-' + id, tenantId, tenant, unit: 'A-1', unitId: 'U1', start: '2026-01-01', monthlyRent: 10000, status: 'active' });
    const doc = documentWith({
      units: [{ id: 'U1', unit: 'A-1', status: 'occupied', rent: 10000 }],
      tenants: [RAHIM, KARIM],
      leases: [lease('L1', 'T1', 'Rahim'), lease('L2', 'T2', 'Karim')]
    });
    const { page, errors, close } = await openOnDocument(doc);
    try {
      collectDialogs(page);
      const panel = () => page.evaluate(() => {
        const shown = document.getElementById('conflictsPanel');
        return shown && {
          title: shown.querySelector('h3').textContent,
          lines: Array.from(shown.querySelectorAll('.conflictLine')).map((line) => [line.querySelector('p').textContent,
            Array.from(line.querySelectorAll('button')).map((button) => button.textContent)])
        };
      });
      assert.deepEqual(await panel(), {
        title: '⚠ Needs your attention',
        lines: [['Unit A-1 has 2 active agreements at once: AGR-L1 (Rahim), AGR-L2 (Karim)', ['Agreement AGR-L1', 'Agreement AGR-L2']]]
      });
      await page.click('#conflictsPanel [data-viewlease="L2"]');
      assert.equal(await page.textContent('.modalBody h3'), 'AGR-L2');
      await page.click('#xModal');

      await page.click('.topbar [data-lang="bn"]');
      assert.equal((await panel()).lines[0][0], 'ইউনিট A-1-এ একসাথে ২টি চালু চুক্তি: AGR-L1 (Rahim), AGR-L2 (Karim)');
      await page.click('.topbar [data-lang="en"]');

      // Deleting one of the agreements settles it: the panel goes.
      await showView(page, 'leases');
      await page.click('[data-deltype="leases"][data-delid="L2"]');
      await waitForStored(page, (stored) => stored.leases.length === 1);
      await showView(page, 'dashboard');
      assert.equal(await panel(), null);

      // A unit shown as available while an agreement holds it: the panel offers the unit's form.
      const unitStatus = async (status) => {
        await page.selectOption('#uStatus', status);
        await page.click('#saveUnit');
        await waitForStored(page, (stored) => stored.units[0].status === status);
      };
      await showView(page, 'units');
      await page.click('[data-editunit="U1"]');
      await unitStatus('available');
      await showView(page, 'dashboard');
      assert.deepEqual(await panel(), {
        title: '⚠ Needs your attention',
        lines: [['Unit A-1 is shown as available, but an agreement is active: AGR-L1 (Rahim)', ['Unit A-1', 'Agreement AGR-L1']]]
      });
      await page.click('#conflictsPanel [data-editunit="U1"]');
      await unitStatus('occupied');
      assert.equal(await panel(), null);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
