// Typing is never lost by accident: a form that holds changes asks before Esc, a click beside it, ✕
// or Cancel drops them; a form without changes closes at once; a save never asks. After a receipt
// closes, the focus is back on the button that started the collection.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { storedDoc, waitForStored } from './lib/app.mjs';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

const DOC = documentWith({
  units: [{ id: 'U1', unit: '1A', property: 'House', status: 'occupied', rent: 9000, service: 500 }],
  tenants: [{ id: 'T1', name: 'Rahim', phone: '01711000101' }],
  leases: [{ id: 'L1', agreementNo: 'AGR-1', tenantId: 'T1', tenant: 'Rahim', unit: '1A', unitId: 'U1', start: '2026-01-01',
    end: '2026-12-31', monthlyRent: 9000, serviceCharge: 500, dueDay: 5, status: 'active' }]
});

// A one-pixel PNG: the smallest picture a slot takes.
const PIXEL = {
  name: 'pixel.png',
  mimeType: 'image/png',
  buffer: Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64')
};

// The ways a person closes a window without saving.
const CLOSERS = [
  ['Esc', (page) => page.keyboard.press('Escape')],
  ['a click beside the window', (page) => page.mouse.click(8, 8)],
  ['✕', (page) => page.click('#xModal')],
  ['Cancel', (page) => page.click('#cancelModal')]
];

const TYPED = [['#tName', 'Karim'], ['#tPhone', '01811000201'], ['#tPresent', 'House 5, Road 2']];

const formOpen = (page) => page.evaluate(() => document.querySelector('#modalRoot .modal') !== null);

describe('closing a form', () => {
  let app;
  let page;
  // Every question the page asks, answered by the next answer the test has set.
  const questions = [];
  let answer = 'dismiss';
  before(async () => {
    app = await openOnDocument(DOC, { lang: 'bn', time: new Date('2026-10-15T12:00:00Z') });
    page = app.page;
    page.on('dialog', (dialog) => {
      questions.push({ type: dialog.type(), message: dialog.message() });
      return answer === 'accept' ? dialog.accept() : dialog.dismiss();
    });
    await showView(page, 'tenants');
  });
  after(() => app.close());

  for (const [way, close] of CLOSERS) {
    test(`with typed values, ${way} asks; "no" keeps what was typed, "yes" closes with nothing stored`, async () => {
      questions.length = 0;
      await page.click('#main [data-add="tenant"]');
      for (const [field, value] of TYPED) await page.fill(field, value);

      answer = 'dismiss';
      await close(page);
      assert.deepEqual(questions, [{ type: 'confirm', message: 'পরিবর্তনগুলো বাদ দেবেন?' }]);
      assert.equal(await formOpen(page), true);
      for (const [field, value] of TYPED) assert.equal(await page.inputValue(field), value, field);

      answer = 'accept';
      await close(page);
      assert.equal(questions.length, 2);
      assert.equal(await formOpen(page), false);
      assert.equal((await storedDoc(page)).tenants.length, 1);
    });
  }

  test('a picture picked and nothing typed counts as a change', async () => {
    questions.length = 0;
    await page.click('#main [data-add="tenant"]');
    await page.setInputFiles('input[data-imgkey="idFront"]:not([capture])', PIXEL);
    await page.waitForFunction(() => (document.getElementById('prev_idFront').getAttribute('src') || '').startsWith('data:image/jpeg'));
    answer = 'dismiss';
    await page.keyboard.press('Escape');
    assert.equal(questions.length, 1);
    assert.equal(await formOpen(page), true);
    answer = 'accept';
    await page.keyboard.press('Escape');
    assert.equal(await formOpen(page), false);
  });

  test('a form without changes closes at once, also one that filled its own fields or was typed back as it was', async () => {
    questions.length = 0;
    await page.click('#main [data-add="tenant"]');
    await page.keyboard.press('Escape');
    assert.equal(await formOpen(page), false);

    await page.click('#main [data-add="tenant"]');
    await page.fill('#tName', 'Karim');
    await page.fill('#tName', '');
    await page.click('#cancelModal');
    assert.equal(await formOpen(page), false);

    // The rent form proposes its amounts right after it opens.
    await showView(page, 'payments');
    await page.click('#main [data-add="payment"]');
    assert.equal(await page.inputValue('#pRent'), '9000');
    await page.mouse.click(8, 8);
    assert.equal(await formOpen(page), false);
    assert.deepEqual(questions, []);
  });

  test('Save asks nothing; after Save → receipt → Esc the focus is on "ভাড়া গ্রহণ" again', async () => {
    questions.length = 0;
    await showView(page, 'payments');
    await page.focus('#main [data-add="payment"]');
    await page.keyboard.press('Enter');
    await page.fill('#pNote', 'October');
    await page.click('#savePayment');
    await page.waitForSelector('.receipt');
    await waitForStored(page, (doc) => doc.payments.length === 1);
    await page.keyboard.press('Escape');
    assert.equal(await formOpen(page), false);
    await page.waitForFunction(() => document.activeElement && document.activeElement.matches('#main [data-add="payment"]'));
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '＋ ভাড়া গ্রহণ');
    assert.deepEqual(questions, []);
    assert.deepEqual(app.errors, []);
  });
});

describe('closing a form in English', () => {
  test('the question is asked in the page\'s language; Save on the tenant form asks nothing; focus returns to "Receive rent"', async () => {
    const app = await openOnDocument(DOC, { lang: 'en', time: new Date('2026-10-15T12:00:00Z') });
    try {
      const { page } = app;
      const questions = [];
      page.on('dialog', (dialog) => {
        questions.push(dialog.message());
        return dialog.accept();
      });
      await showView(page, 'tenants');
      await page.click('#main [data-add="tenant"]');
      await page.fill('#tName', 'Karim');
      await page.keyboard.press('Escape');
      assert.deepEqual(questions, ['Discard your changes?']);

      await page.click('#main [data-add="tenant"]');
      await page.fill('#tName', 'Karim');
      await page.fill('#tPhone', '01811000201');
      await page.click('#saveTenant');
      await waitForStored(page, (doc) => doc.tenants.length === 2);
      assert.deepEqual(questions, ['Discard your changes?']);

      await showView(page, 'payments');
      await page.focus('#main [data-add="payment"]');
      await page.keyboard.press('Enter');
      await page.click('#savePayment');
      await page.waitForSelector('.receipt');
      await page.click('#xModal');
      await page.waitForFunction(() => document.activeElement && document.activeElement.matches('#main [data-add="payment"]'));
      assert.equal(await page.evaluate(() => document.activeElement.textContent), '＋ Receive rent');
      assert.deepEqual(questions, ['Discard your changes?']);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});
