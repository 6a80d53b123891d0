// The first start of a device without data: the question asked once after login, the empty start,
// the sample with its note, and removing the sample in one step, also from the backup file.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { FILE_URL, KEYS, keepSession, openApp, storedDoc, waitForStart, waitForStored } from './lib/app.mjs';
import { openOnDocument, showView } from './lib/rental.mjs';
import { EMPTY_SETTINGS, cloneSeed, emptyDocument, sampleDocument } from '../../webapp/src/logic/seed.js';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const SAMPLE_WORDS = ['শাপলা ভিলা', 'নমুনাপুর', 'আরিফ হোসেন', 'SAMPLE-', '"sample"'];

const shown = (page, selector) => page.evaluate((s) => {
  const el = document.querySelector(s);
  return Boolean(el) && el.getClientRects().length > 0;
}, selector);

// A logged-in profile that has never stored anything; `lang` preset when given.
async function freshDevice(lang) {
  const profile = await newProfile();
  const context = await launch(profile);
  await keepSession(context);
  if (lang) await context.addInitScript(([key, code]) => { if (localStorage.getItem(key) === null) localStorage.setItem(key, code); }, [KEYS.lang, lang]);
  const page = await openApp(context, FILE_URL);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return { profile, context, page, errors, close: async () => { await context.close(); await removeProfile(profile); } };
}

// Presses the button and answers the one question; gives the questions asked.
async function answerQuestion(page, selector, accept) {
  const asked = [];
  const handler = (dialog) => {
    asked.push([dialog.type(), dialog.message()]);
    return accept ? dialog.accept() : dialog.dismiss();
  };
  page.on('dialog', handler);
  await page.click(selector);
  // The question is answered before the click returns; a removal then redraws the page.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));
  page.off('dialog', handler);
  return asked;
}

async function downloadBackup(page) {
  await showView(page, 'backup');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#downloadBackup')]);
  return readFile(await download.path(), 'utf8');
}

async function dashboardFigures(page) {
  return page.$$eval('#main .cards .stat', (cards) => Object.fromEntries(cards.map((c) => [c.querySelector('small').textContent, c.querySelector('b').textContent])));
}

describe('the first start', () => {
  test('asked once after login: nothing stored before the answer; own data gives an empty dashboard, never asked again', async () => {
    const device = await freshDevice();
    const { page } = device;
    try {
      assert.equal(await shown(page, '#startChoice'), true);
      assert.equal(await shown(page, '#appShell'), false);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'startTitle');
      assert.deepEqual(await page.$$eval('#startChoice h2, #startChoice .startOption b', (els) => els.map((el) => el.textContent)),
        ['কীভাবে শুরু করবেন?', 'নিজের তথ্য দিয়ে শুরু করুন', 'নমুনা তথ্য দিয়ে ঘুরে দেখুন']);
      assert.equal(await storedDoc(page), undefined, 'nothing is stored before the answer');

      await page.click('#startChoice [data-lang="en"]');
      assert.deepEqual(await page.$$eval('#startChoice h2, #startChoice .startOption b', (els) => els.map((el) => el.textContent)),
        ['How would you like to start?', 'Start with my own data', 'Look around with sample data']);
      // Real buttons: the keyboard reaches and presses them.
      await page.focus('#startTitle');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'startEmpty');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#appShell:not(.hidden)');
      assert.deepEqual(await waitForStored(page, () => true), emptyDocument());
      assert.equal(await shown(page, '#startChoice'), false);

      const figures = await dashboardFigures(page);
      assert.equal(figures['Tenants'], '0');
      assert.equal(figures['Total owed (earlier months included)'], '৳ 0');
      assert.equal(await page.locator('[data-reminder]').count(), 0, 'no WhatsApp or SMS buttons');
      assert.equal(await page.locator('#sampleBanner').count(), 0);
      await showView(page, 'settings');
      assert.deepEqual(await page.$$eval('#main input:not([type="password"])', (inputs) => inputs.map((i) => i.value)), ['', '', '', '', '5']);
      assert.equal(await page.locator('#samplePanel').count(), 0);
      assert.ok(!(await page.textContent('#main')).includes('undefined'));

      await page.reload();
      await waitForStart(page);
      assert.equal(await shown(page, '#appShell'), true);
      assert.equal(await shown(page, '#startChoice'), false);
      assert.deepEqual(await storedDoc(page), emptyDocument());
      assert.deepEqual(device.errors, []);
    } finally {
      await device.close();
    }
  });

  test('the sample shows its note; one question removes all of it, the landlord\'s record stays, the backup holds nothing of it', async () => {
    const device = await freshDevice('bn');
    const { page } = device;
    try {
      await page.click('#startSample');
      assert.deepEqual(await waitForStored(page, () => true), sampleDocument());
      assert.match(await page.textContent('#sampleBanner'), /^এগুলো নমুনা তথ্য/);
      assert.equal(await shown(page, '#sampleBanner [data-action="removeSampleData"]'), true);

      // A record of the landlord's own.
      await showView(page, 'expenses');
      await page.click('[data-add="expense"]');
      await page.fill('#exDesc', 'ছাদের ট্যাংক পরিষ্কার');
      await page.fill('#exAmount', '1500');
      await page.click('#saveExpense');
      const withMine = await waitForStored(page, (doc) => doc.expenses.length === 2);
      const mine = withMine.expenses[1];

      await showView(page, 'dashboard');
      const question = 'সব নমুনা তথ্য মুছে ফেলবেন? নমুনার ১৮টি রেকর্ড ও ভবন "শাপলা ভিলা" একবারে মুছে যাবে। আপনার নিজের ১টি রেকর্ড থেকে যাবে।';
      assert.deepEqual(await answerQuestion(page, '#sampleBanner [data-action="removeSampleData"]', false), [['confirm', question]]);
      assert.deepEqual(await storedDoc(page), withMine, 'a question answered no changes nothing');

      assert.deepEqual(await answerQuestion(page, '#sampleBanner [data-action="removeSampleData"]', true), [['confirm', question]]);
      const left = await waitForStored(page, (doc) => doc.tenants.length === 0);
      assert.deepEqual(left, { ...emptyDocument(), expenses: [mine] });
      assert.equal(await page.locator('#sampleBanner').count(), 0);
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'ড্যাশবোর্ড');
      await showView(page, 'settings');
      assert.equal(await page.locator('#samplePanel').count(), 0);

      const backup = await downloadBackup(page);
      assert.deepEqual(JSON.parse(backup), left);
      for (const word of SAMPLE_WORDS) assert.ok(!backup.includes(word), word);

      await page.reload();
      await waitForStart(page);
      assert.equal(await shown(page, '#startChoice'), false);
      assert.equal(await page.locator('#sampleBanner').count(), 0);
      assert.deepEqual(device.errors, []);
    } finally {
      await device.close();
    }
  });

  test('another window\'s answer counts: the window still asking shows the data', async () => {
    const device = await freshDevice();
    try {
      const second = await openApp(device.context, FILE_URL);
      assert.equal(await shown(second, '#startChoice'), true);
      await device.page.click('#startSample');
      await second.waitForSelector('#appShell:not(.hidden)');
      assert.equal(await shown(second, '#startChoice'), false);
      assert.equal(await shown(second, '#sampleBanner'), true);
      assert.equal(await second.textContent('#nav [data-view="tenants"] em'), '২');
    } finally {
      await device.close();
    }
  });

  test('usable at 390 and 1366 px in both themes and languages; photographed', async () => {
    const device = await freshDevice();
    const { page } = device;
    const shots = join(ROOT, 'build/screenshots');
    try {
      await mkdir(shots, { recursive: true });
      await page.addScriptTag({ path: join(ROOT, 'node_modules/axe-core/axe.min.js') });
      await page.addScriptTag({ path: join(ROOT, 'tests/web/lib/a11y-sweep.js') });
      const found = [];
      for (const size of [{ width: 1366, height: 768 }, { width: 390, height: 844 }]) {
        for (const theme of ['dark', 'light']) {
          for (const lang of ['bn', 'en']) {
            await page.setViewportSize(size);
            await page.evaluate(([t, l]) => {
              document.body.classList.toggle('light', t === 'light');
              document.querySelector(`#startChoice [data-lang="${l}"]`).click();
            }, [theme, lang]);
            found.push(...await page.evaluate(([label, phone]) => window.a11yCheck(label, phone), [`start ${size.width} ${theme} ${lang}`, size.width === 390]));
            // Both answers are in view without scrolling sideways.
            const inView = await page.$$eval('.startOption', (buttons) => buttons.every((b) => {
              const box = b.getBoundingClientRect();
              return box.left >= 0 && box.right <= window.innerWidth;
            }));
            assert.ok(inView, `${size.width} ${theme} ${lang}`);
            await page.screenshot({ path: join(shots, `${size.width}-${theme}-start-${lang}.png`) });
          }
        }
      }
      assert.deepEqual(found, []);
      assert.deepEqual(device.errors, []);
    } finally {
      await device.close();
    }
  });
});

describe('a sample stored by an earlier version', () => {
  test('offered in the settings; records the landlord changed or added stay, and the question says so', async () => {
    const doc = cloneSeed();
    doc.tenants[1].phone = '01811-999999';
    const payment = { id: 'RC-MINE1', tenantId: 'T-001', tenant: 'আরিফ হোসেন', unit: 'A-1', month: '2026-10', date: '2026-10-04', rent: 12000, paid: 12000, method: 'নগদ' };
    doc.payments.push(payment);
    const app = await openOnDocument(doc);
    try {
      await showView(app.page, 'settings');
      const asked = await answerQuestion(app.page, '#samplePanel [data-action="removeSampleData"]', true);
      assert.deepEqual(asked, [['confirm',
        'Remove all sample data? Its 17 records and the building "শাপলা ভিলা" go in one step. Your own 2 records stay; 1 of them refer to sample records.']]);
      const left = await waitForStored(app.page, (stored) => stored.units.length === 0);
      assert.deepEqual(left, { ...emptyDocument(), tenants: [doc.tenants[1]], payments: [payment], settings: EMPTY_SETTINGS });
      assert.equal(await app.page.locator('#samplePanel').count(), 0);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});
