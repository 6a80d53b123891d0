// Amounts typed as people write them, in the rent form: read as the amount, or refused with the
// reason next to the field; a receipt without money received is refused before a number is used.
// And a lease whose increase rule cannot be read says so.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { closeChangedForm, storedDoc, waitForStart, waitForStored } from './lib/app.mjs';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

const OCTOBER = new Date('2026-10-15T12:00:00Z');

const lease = (id, unit, increment) => ({
  id, agreementNo: `AGR-${id}`, tenantId: 'T-1', tenant: 'Rahim', unit, start: '2025-10-01', end: '', monthlyRent: 12000,
  serviceCharge: 1000, deposit: 0, advance: 0, dueDay: 5, increment, status: 'active', witness1: '', witness2: '', note: ''
});
const DOC = documentWith({
  tenants: [{ id: 'T-1', name: 'Rahim', phone: '01711000101' }],
  leases: [lease('L-1', 'A-1', 'Tk 500 yearly or 5%'), lease('L-2', 'A-2', 'বার্ষিক ১,৫০০ টাকা')]
});

const problems = (page) => page.$$eval('.fieldProblem', (notes) => notes.map((note) => [note.id, note.textContent]));

async function typeAmounts(page, typed) {
  for (const [id, text] of Object.entries(typed)) await page.fill(`#${id}`, text);
  await page.click('#savePayment');
}

describe('typed amounts in the rent form', () => {
  test('separators, a currency sign and /- are read; hex, exponents and an empty Paid are refused in the page\'s language, using no receipt number', async () => {
    const app = await openOnDocument(DOC, { time: OCTOBER, lang: 'bn' });
    const { page } = app;
    try {
      await showView(page, 'payments');
      await page.click('#main [data-add="payment"]');
      await typeAmounts(page, { pRent: '0x10', pService: '১,০০০', pOther: '1,2000', pPaid: '1e4' });
      assert.deepEqual(await problems(page), [
        ['pRentProblem', 'টাকার অঙ্কে অক্ষর বা অন্য চিহ্ন চলবে না, শুধু অঙ্ক লিখুন'],
        ['pOtherProblem', 'কমা ভুল জায়গায়: হাজার লিখুন ১২,০০০ বা ১,২০,০০০ এভাবে'],
        ['pPaidProblem', 'টাকার অঙ্কে অক্ষর বা অন্য চিহ্ন চলবে না, শুধু অঙ্ক লিখুন']
      ]);
      assert.equal(await page.getAttribute('#pRent', 'aria-describedby'), 'pRentProblem');
      await typeAmounts(page, { pRent: '১২,০০০', pOther: '0', pPaid: '' });
      assert.deepEqual(await problems(page), [['pPaidProblem', 'রসিদের জন্য আদায়ের টাকা লিখুন']]);
      assert.notEqual(await closeChangedForm(page), null);

      await page.click('.topbar [data-lang="en"]');
      await page.click('#main [data-add="payment"]');
      await typeAmounts(page, { pRent: '0x10', pDiscount: '12.5.0', pPaid: '0' });
      assert.deepEqual(await problems(page), [
        ['pRentProblem', 'An amount takes digits only, no letters or other signs'],
        ['pDiscountProblem', 'An amount has at most one decimal point'],
        ['pPaidProblem', 'a receipt needs an amount received']
      ]);
      await typeAmounts(page, { pRent: '১২,০০০', pService: '৳ 1,000', pUtility: 'Tk 250.50', pDiscount: '', pPaid: '12,000/-' });
      assert.equal(await page.textContent('.modalHead h3'), 'Rent Receipt');

      // The refused tries used no receipt number: this first receipt is number 1, also after a reload.
      const saved = await waitForStored(page, (doc) => doc.payments.length === 1);
      const { rent, service, utility, discount, paid, serial } = saved.payments[0];
      assert.deepEqual([rent, service, utility, discount, paid, serial, saved.lastReceiptSerial], [12000, 1000, 250.5, 0, 12000, 1, 1]);
      await page.reload();
      await waitForStart(page);
      const reloaded = await storedDoc(page);
      assert.deepEqual([reloaded.payments.length, reloaded.lastReceiptSerial], [1, 1]);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});

describe('a rent-increase rule on the lease', () => {
  test('a rule that cannot be read is marked as not understood, in the page\'s language; a readable one is not', async () => {
    const app = await openOnDocument(DOC, { time: OCTOBER, lang: 'en' });
    const { page } = app;
    try {
      await showView(page, 'leases');
      const ruleLine = async (id) => {
        await page.click(`[data-viewlease="${id}"]`);
        const line = await page.$$eval('.modalBody p', (lines) => lines.map((p) => p.textContent).find((text) => text.startsWith('Increment') || text.startsWith('ভাড়া বৃদ্ধির নিয়ম')));
        await page.click('#xModal');
        return line;
      };
      assert.equal(await ruleLine('L-1'), 'Increment: Tk 500 yearly or 5% Rule not understood, no increase will be proposed');
      assert.equal(await ruleLine('L-2'), 'Increment: বার্ষিক ১,৫০০ টাকা');
      await page.click('.topbar [data-lang="bn"]');
      assert.equal(await ruleLine('L-1'), 'ভাড়া বৃদ্ধির নিয়ম: Tk 500 yearly or 5% নিয়মটি বোঝা যায়নি, ভাড়া বৃদ্ধির প্রস্তাব আসবে না');
      // Only the readable rule is proposed on the dashboard: 12000 + 1500 from October.
      await showView(page, 'dashboard');
      const proposals = await page.$$eval('#rentIncreases .rowline b', (names) => names.map((name) => name.textContent));
      assert.deepEqual(proposals, ['Rahim • A-২']);
      assert.match(await page.textContent('#rentIncreases .rowline small'), /১৩,৫০০/);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});
