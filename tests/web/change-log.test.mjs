// Changes as operations between windows of one profile: forms write only what was changed, an open
// rent form follows another window's payment, and an upgrade with an older window open loses nothing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { DB_NAME, ORIGINS, chooseStart, keepSession, openApp, storedDoc, waitForStored } from './lib/app.mjs';

const BENGALI = '০১২৩৪৫৬৭৮৯';
const inBengali = (text) => text.replace(/[0-9]/g, (digit) => BENGALI[digit]);
const tenantOf = (doc, id) => doc.tenants.find((tenant) => tenant.id === id);

async function editTenant(page, id, fields) {
  await page.click('#nav [data-view="tenants"]');
  await page.click(`[data-edittenant="${id}"]`);
  for (const [input, value] of Object.entries(fields)) await page.fill(`#${input}`, value);
}

// Waits until the window has taken another window's save: its list shows the text.
const waitForShown = (page, text) => page.waitForFunction((t) => document.getElementById('main').textContent.includes(t), text);

async function withTwoWindows(url, run) {
  const profile = await newProfile();
  let context = null;
  try {
    context = await launch(profile);
    await keepSession(context);
    const first = await openApp(context, url);
    await chooseStart(first, 'sample');
    const second = await openApp(context, url);
    await run(first, second, context);
  } finally {
    if (context) await context.close();
    await removeProfile(profile);
  }
}

const http = ORIGINS.find((origin) => origin.name === 'http');

describe('changes between windows', () => {
  let site;
  before(async () => { site = await http.start(); });
  after(() => site.close());

  test('two windows editing one tenant keep both changes; on one field the later stands and the other window is told', async () => {
    await withTwoWindows(site.url, async (first, second) => {
      await editTenant(first, 'T-001', {});
      await editTenant(second, 'T-001', { tPhone: '01812345678' });
      await second.click('#saveTenant');
      const phone = tenantOf(await waitForStored(second, (doc) => tenantOf(doc, 'T-001').phone.includes('345678')), 'T-001').phone;
      await waitForShown(first, inBengali('345678'));

      await first.fill('#tProfession', 'শিক্ষক');
      await first.click('#saveTenant');
      let doc = await waitForStored(first, (d) => tenantOf(d, 'T-001').profession === 'শিক্ষক');
      assert.equal(tenantOf(doc, 'T-001').phone, phone, 'the other window\'s phone is kept');
      const notice = await first.textContent('#mergeNotice');
      assert.match(notice, /অন্য একটি উইন্ডোতে বদলানো হয়েছে/);
      assert.match(notice, /মোবাইল নম্বর/);

      // Both change the phone: the later save stands, the window whose value lost says what it was.
      await editTenant(first, 'T-001', { tPhone: '01911111111' });
      await editTenant(second, 'T-001', { tPhone: '01722222222' });
      await first.click('#saveTenant');
      await waitForStored(first, (d) => tenantOf(d, 'T-001').phone.includes('1111111'));
      await waitForShown(second, inBengali('1111111'));
      await second.click('#saveTenant');
      doc = await waitForStored(second, (d) => tenantOf(d, 'T-001').phone.includes('2222222'));
      assert.equal(tenantOf(doc, 'T-001').profession, 'শিক্ষক');
      await first.waitForSelector('#mergeNotice:has-text("মোবাইল নম্বর")');
      assert.match(await first.textContent('#mergeNotice'), /এই উইন্ডোর মান ছিল: 01911.?111111/);
      assert.match(await second.textContent('#mergeNotice'), /দুই উইন্ডোতেই বদলানো হয়েছে/);
    });
  });

  test('an open rent form proposes again once another window took the payment', async () => {
    await withTwoWindows(site.url, async (first, second) => {
      const lease = (await storedDoc(first)).leases.find((item) => item.status === 'active').id;
      for (const page of [first, second]) {
        await page.click('#nav [data-view="payments"]');
        await page.click('[data-add="payment"]');
        await page.selectOption('#pLease', lease);
      }
      const proposed = await first.inputValue('#pPaid');
      assert.notEqual(Number(proposed), 0);
      await second.click('#savePayment');
      await waitForStored(second, (doc) => doc.payments.some((payment) => payment.leaseId === lease && Number(payment.paid) === Number(proposed)));
      await first.waitForFunction((was) => document.getElementById('pPaid').value !== was, proposed);
      // What the first window now proposes is what a form opened afresh proposes.
      await second.keyboard.press('Escape');
      await second.waitForSelector('#modalRoot .modal', { state: 'detached' });
      await second.click('[data-add="payment"]');
      await second.selectOption('#pLease', lease);
      assert.equal(await first.inputValue('#pPaid'), await second.inputValue('#pPaid'));
    });
  });
});

// What a window of the version before the operations did: IndexedDB at version 2, closing when a
// newer version asks, and saving its whole document into localStorage once IndexedDB refuses it.
const OLDER_WINDOW = {
  open: (name) => new Promise((resolve, reject) => {
    const request = indexedDB.open(name, 2);
    request.onupgradeneeded = () => {
      request.result.createObjectStore('app');
      request.result.createObjectStore('images');
    };
    request.onsuccess = () => {
      window.olderConnection = request.result;
      request.result.onversionchange = () => request.result.close();
      resolve();
    };
    request.onerror = () => reject(request.error);
  }),
  store: (doc) => new Promise((resolve, reject) => {
    const tx = window.olderConnection.transaction('app', 'readwrite');
    tx.objectStore('app').put(doc, 'db');
    tx.objectStore('app').put(1, 'rev');
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  }),
  save: (name, doc) => new Promise((resolve) => {
    const request = indexedDB.open(name, 2);
    request.onsuccess = () => { request.result.close(); resolve('stored'); };
    request.onerror = () => {
      localStorage.setItem(name + '_fallback', JSON.stringify(doc));
      resolve(request.error.name);
    };
  })
};

const OLDER_DOC = {
  settings: { name: 'Test House' },
  properties: [], units: [{ id: 'U-1', unit: '1A', rent: 10000, status: 'available' }],
  tenants: [{ id: 'T-1', name: 'রহিম', phone: '01711111111' }, { id: 'T-2', name: 'করিম', phone: '01722222222' }],
  leases: [], payments: [], utilities: [], vehicles: [], maintenance: [], visitors: [], expenses: [], notices: []
};

describe('an upgrade with a window of the older version open', () => {
  let site;
  before(async () => { site = await http.start(); });
  after(() => site.close());

  test('what the older window saves after the upgrade is merged at the next start, beside the newer window\'s changes', async () => {
    const profile = await newProfile();
    let context = null;
    try {
      context = await launch(profile);
      await keepSession(context);
      // A page of the same origin that is not the application plays the older window.
      const older = await context.newPage();
      await older.goto(new URL('styles.css', site.url).href);
      await older.evaluate(`(${OLDER_WINDOW.open})(${JSON.stringify(DB_NAME)})`);
      await older.evaluate(`(${OLDER_WINDOW.store})(${JSON.stringify(OLDER_DOC)})`);

      const newer = await openApp(context, site.url);
      assert.equal((await storedDoc(newer)).tenants.length, 2);
      await newer.click('#nav [data-view="tenants"]');
      await newer.click('[data-edittenant="T-2"]');
      await newer.fill('#tProfession', 'দোকানি');
      await newer.click('#saveTenant');
      await waitForStored(newer, (doc) => tenantOf(doc, 'T-2').profession === 'দোকানি');

      const changed = structuredClone(OLDER_DOC);
      changed.tenants[0].name = 'রহিম উদ্দিন';
      changed.tenants.push({ id: 'T-3', name: 'সালমা', phone: '01733333333' });
      assert.equal(await older.evaluate(`(${OLDER_WINDOW.save})(${JSON.stringify(DB_NAME)}, ${JSON.stringify(changed)})`), 'VersionError');

      await newer.reload();
      const doc = await waitForStored(newer, (d) => d.tenants.length === 3);
      assert.deepEqual(doc.tenants.map((tenant) => [tenant.id, tenant.name, tenant.profession ?? '']), [
        ['T-1', 'রহিম উদ্দিন', ''], ['T-2', 'করিম', 'দোকানি'], ['T-3', 'সালমা', '']
      ]);
      // Merged once: a further start changes nothing.
      const merged = JSON.stringify(doc);
      await newer.reload();
      await newer.waitForFunction(() => document.querySelectorAll('#nav .navbtn').length === 14);
      assert.equal(JSON.stringify(await storedDoc(newer)), merged);
    } finally {
      if (context) await context.close();
      await removeProfile(profile);
    }
  });

  test('a newer version opening makes this window stop saving, ask for a reload, and keep its change for the newer one', async () => {
    await withTwoWindows(site.url, async (page, other) => {
      await other.evaluate((name) => new Promise((resolve, reject) => {
        const request = indexedDB.open(name, 99);
        request.onsuccess = () => { window.newerConnection = request.result; resolve(); };
        request.onerror = () => reject(request.error);
      }), DB_NAME);
      await page.waitForSelector('#newerVersion');
      assert.equal(await page.textContent('#newerVersion'), 'এই অ্যাপের নতুন সংস্করণ খোলা হয়েছে — রিলোড করুন রিলোড');
      await page.click('.topbar [data-lang="en"]');
      assert.equal(await page.textContent('#newerVersion'), 'A newer version is open — reload Reload');
      await page.click('#nav [data-view="tenants"]');
      await page.click('[data-edittenant="T-001"]');
      await page.fill('#tProfession', 'Driver');
      await page.click('#saveTenant');
      const kept = await page.waitForFunction(() => Object.keys(localStorage)
        .filter((key) => key.startsWith('tovra_house_rent_local_db_v1_unsaved_ops:'))
        .flatMap((key) => JSON.parse(localStorage.getItem(key)))
        .find((op) => op.id === 'T-001' && op.fields && op.fields.profession === 'Driver'));
      assert.equal((await kept.jsonValue()).op, 'set');
      assert.equal(await page.isVisible('#saveWarning'), false, 'the change is kept, only not here');
    });
  });
});

describe('the log stays small', () => {
  let site;
  before(async () => { site = await http.start(); });
  after(() => site.close());

  const storedOps = (page) => page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open(name);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const request = open.result.transaction('ops').objectStore('ops').getAll();
      request.onsuccess = () => { open.result.close(); resolve(request.result); };
      request.onerror = () => reject(request.error);
    };
  }), DB_NAME);

  test('operations older than a year are folded away at the next start, except those about money', async () => {
    await withTwoWindows(site.url, async (page) => {
      await editTenant(page, 'T-001', { tProfession: 'শিক্ষক' });
      await page.click('#saveTenant');
      await page.click('#nav [data-view="payments"]');
      await page.click('[data-add="payment"]');
      await page.click('#savePayment');
      const doc = await waitForStored(page, (d) => d.payments.length > 0 && tenantOf(d, 'T-001').profession === 'শিক্ষক');
      const payment = doc.payments[doc.payments.length - 1].id;
      await waitForStored(page, (ops) => ops.some((op) => op.id === payment), storedOps);

      const twoYearsAgo = Date.now() - 2 * 365 * 24 * 60 * 60 * 1000;
      const old = (n, collection, id) => {
        const stamp = `${String(twoYearsAgo + n).padStart(15, '0')}-00000-DEV-OLD.W1`;
        return { op: 'set', collection, id, fields: { note: `old ${n}` }, was: { note: '' }, stamp, device: 'DEV-OLD.W1' };
      };
      const written = [old(1, 'tenants', 'T-001'), old(2, 'payments', payment), old(3, 'tenants', 'T-UNKNOWN')];
      await page.evaluate(([name, ops]) => new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onsuccess = () => {
          const tx = open.result.transaction('ops', 'readwrite');
          for (const op of ops) tx.objectStore('ops').put(op, op.stamp);
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
        open.onerror = () => reject(open.error);
      }), [DB_NAME, written]);

      await page.reload();
      const kept = await waitForStored(page, (ops) => !ops.some((op) => op.stamp === written[0].stamp), storedOps);
      assert.equal(kept.some((op) => op.stamp === written[0].stamp), false, 'an old change of a tenant is folded away');
      assert.ok(kept.some((op) => op.stamp === written[1].stamp), 'a payment keeps its history');
      assert.ok(kept.some((op) => op.stamp === written[2].stamp), 'what the document has not seen is no history yet');
      assert.ok(kept.some((op) => op.id === 'T-001' && op.fields?.profession === 'শিক্ষক'), 'this year\'s changes stay');
    });
  });
});
