// Opt-in sync in the page against the sync endpoint's contract faked by request routing: the
// Settings panel's words, turning sync on with the recovery sheet (shown, printed, its QR the
// recovery link), what the server gets (only encrypted data), joining by a link whose secret never
// leaves the fragment, receipts in the joined device's series, and the shell's status line.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import qrcode from 'qrcode-generator';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { ORIGINS, chooseStart, openApp, storedDoc, waitForStored } from './lib/app.mjs';
import { ACCOUNT, fakeSync, keepSyncSession } from './lib/sync-fake.mjs';
import { makeJoinOffer, openKeyRecord, recoveryLink, sealLabel, secretFromWords } from '../../webapp/src/logic/sync-keys.js';
import { openChunk, unpackSnapshot } from '../../webapp/src/logic/sync-envelope.js';

const SITE = 'https://tovrasoft.example';
const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const SHOTS = join(ROOT, 'build/screenshots');
const http = ORIGINS.find((origin) => origin.name === 'http');

// This device's place in sync as the page keeps it in IndexedDB.
export function storedSyncPlace(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('tovra_house_rent_local_db_v1');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('sync').objectStore('sync').get('device');
      get.onsuccess = () => {
        open.result.close();
        const place = get.result;
        resolve(place ? { ...place, dataKey: Array.from(place.dataKey) } : null);
      };
      get.onerror = () => reject(get.error);
    };
  }));
}

const statusLine = (page) => page.textContent('#syncStatus');
const waitForStatus = (page, pattern) => page.waitForFunction((source) => new RegExp(source).test(document.getElementById('syncStatus').textContent), pattern.source);

async function device(site, fake, { token, id, start = 'sample' }) {
  const profile = await newProfile();
  const context = await launch(profile);
  fake.session(token, id);
  await fake.attach(context);
  await keepSyncSession(context, { token, device: id });
  const page = await openApp(context, site.url);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (start) await chooseStart(page, start);
  return { profile, context, page, errors, close: async () => { await context.close(); await removeProfile(profile); } };
}

async function turnOnSync(page) {
  await page.click('#nav [data-view="settings"]');
  await page.click('#syncTurnOn');
  await page.waitForSelector('.recoverySheet');
  const words = await page.$$eval('.recoveryWords li', (items) => items.map((item) => item.textContent));
  await page.click('#syncEnable');
  await waitForStatus(page, /সিঙ্ক হয়েছে|synced/);
  return words;
}

describe('sync in the page', () => {
  let site;
  before(async () => { site = await http.start(); });
  after(() => site.close());

  test('turning sync on: the panel explains, the sheet shows and prints the words and the recovery QR, the server gets only sealed data', async () => {
    const fake = fakeSync();
    const a = await device(site, fake, { token: 'TOKEN-A', id: 'DEV-AAAA0001' });
    try {
      const { page } = a;
      await page.click('#nav [data-view="settings"]');
      const panel = () => page.textContent('#syncPanel');
      assert.match(await panel(), /সিঙ্ক ও এনক্রিপ্ট করা কপি রাখা.*সার্ভারে থাকে শুধু এনক্রিপ্ট করা তথ্য, যা সার্ভার পড়তে পারে না, তার আকার এবং কখন বদলেছে।.*সব ডিভাইস এবং রিকভারি শিট হারিয়ে গেলে কেউই, আমরাও, তথ্য ফেরত আনতে পারবে না।/);
      await page.click('.topbar [data-lang="en"]');
      assert.match(await panel(), /Sync and keep an encrypted copy.*The server keeps only encrypted data it cannot read, its size and when it changed\..*If every device and the recovery sheet are lost, nobody, including us, can recover the data\./);
      await page.click('.topbar [data-lang="bn"]');
      assert.equal(await statusLine(page), '', 'no sync line while sync is off');

      await page.click('#syncTurnOn');
      await page.waitForSelector('.recoverySheet');
      const words = await page.$$eval('.recoveryWords li', (items) => items.map((item) => item.textContent));
      assert.equal(words.length, 12);
      const secret = secretFromWords(words.join(' '));
      assert.ok(secret, 'the words are valid recovery words');
      const qr = qrcode(0, 'M');
      qr.addData(recoveryLink(SITE, secret));
      qr.make();
      const squares = /<path d="([^"]*)"/.exec(qr.createSvgTag({ cellSize: 4, margin: 16, scalable: true }))[1];
      assert.ok(await page.getAttribute('.recoverySheet .qrCode path', 'd') === squares, 'the QR code holds the recovery link');
      assert.match(await page.textContent('.recoverySheet'), /এই শিট প্রিন্ট করে নিরাপদ জায়গায় রাখুন।.*Print this sheet and keep it in a safe place\./);

      await page.evaluate(() => { window.printed = 0; window.print = () => { window.printed += 1; }; });
      await page.click('#printReceipt');
      assert.equal(await page.evaluate(() => window.printed), 1);
      await page.emulateMedia({ media: 'print' });
      const printed = await page.evaluate(() => {
        const sheet = document.querySelector('.recoverySheet.printable');
        const outside = Array.from(document.body.querySelectorAll('*')).filter((el) => !sheet.contains(el) && getComputedStyle(el).visibility === 'visible');
        return { outside: outside.length, words: Array.from(sheet.querySelectorAll('li')).every((li) => getComputedStyle(li).visibility === 'visible'),
          qr: getComputedStyle(sheet.querySelector('.qrCode svg')).visibility };
      });
      assert.deepEqual(printed, { outside: 0, words: true, qr: 'visible' });
      await page.emulateMedia({ media: 'screen' });

      await page.click('#syncEnable');
      await waitForStatus(page, /^⟳ সিঙ্ক হয়েছে এইমাত্র$/);
      await fake.answer('snapshot');
      assert.ok(fake.server.snapshot, 'the first snapshot');
      const place = await storedSyncPlace(page);
      assert.deepEqual([place.account, place.device, place.series, place.dataKey.length], [ACCOUNT, 'DEV-AAAA0001', '', 32]);
      await page.waitForSelector('#syncPanel td:has-text("এই ডিভাইস")');
      assert.match(await page.textContent('#syncPanel tbody'), /Linux PC • Chrome/);

      // The server holds the document only sealed: no tenant's name in anything it keeps, and the
      // snapshot opens with the data key the device kept.
      const doc = await storedDoc(page);
      const snapshot = fake.server.snapshot;
      const chunk = (await fake.transport('DEV-AAAA0001').getChunk(snapshot.blob, 0));
      const kept = Buffer.concat([Buffer.from(chunk), ...fake.server.rows.map((row) => Buffer.from(row.data))]);
      for (const tenant of doc.tenants) assert.equal(kept.includes(Buffer.from(tenant.name)), false, tenant.name);
      const only = await openChunk(new Uint8Array(place.dataKey), { account: ACCOUNT, blob: snapshot.blob, index: 0 }, new Uint8Array(chunk));
      assert.equal(only.last, true, 'the snapshot is one chunk');
      const opened = unpackSnapshot(only.bytes);
      assert.deepEqual(opened.doc.tenants.map((t) => t.id), doc.tenants.map((t) => t.id));

      // A new sheet shows first and replaces the old one only once kept: then the server's key
      // record opens with the new words and no longer with the old.
      const keyRecord = async () => (await fake.transport('DEV-AAAA0001').request('status', {})).keys;
      const opensWith = async (list) => {
        const key = await openKeyRecord(await keyRecord(), secretFromWords(list.join(' ')), ACCOUNT);
        return key ? Array.from(key) : null;
      };
      await page.click('#syncNewSheet');
      await page.waitForSelector('.recoverySheet');
      const newWords = await page.$$eval('.recoveryWords li', (items) => items.map((item) => item.textContent));
      assert.equal(newWords.length, 12);
      assert.notDeepEqual(newWords, words);
      assert.deepEqual(await opensWith(words), place.dataKey, 'the old sheet works until the new one is kept');
      await page.click('#syncNewSheetKept');
      await page.waitForSelector('#syncNotice:has-text("নতুন রিকভারি শিট চালু হয়েছে। পুরোনো শিট আর কাজ করবে না।")');
      assert.deepEqual(await opensWith(newWords), place.dataKey);
      assert.equal(await opensWith(words), null);
      assert.deepEqual(a.errors, []);
    } finally {
      await a.close();
    }
  });

  test('a join link: the secret never leaves the fragment; the device keeps its records, takes the account\'s and numbers receipts in its series', async () => {
    const fake = fakeSync();
    const a = await device(site, fake, { token: 'TOKEN-A', id: 'DEV-AAAA0001' });
    const b = await device(site, fake, { token: 'TOKEN-B', id: 'DEV-BBBB0002', start: 'empty' });
    try {
      await turnOnSync(a.page);
      // The join code of a synced device: its offer goes to the server, its QR shows.
      await a.page.click('#syncJoinCode');
      await a.page.waitForSelector('.joinCode .qrCode svg');
      const offered = fake.requests.find((request) => request.body && request.body.includes('"join_offer"'));
      assert.match(JSON.parse(offered.body).join, /^[0-9a-f]{32}$/);
      await a.page.keyboard.press('Escape');

      // B has a unit of its own before it joins.
      await b.page.click('#nav [data-view="units"]');
      await b.page.click('[data-add="unit"]');
      await b.page.fill('#uUnit', 'B-7');
      await b.page.click('#saveUnit');
      await waitForStored(b.page, (doc) => doc.units.some((unit) => unit.unit === 'B-7'));

      const place = await storedSyncPlace(a.page);
      const offer = await makeJoinOffer(new Uint8Array(place.dataKey), ACCOUNT, SITE);
      fake.offers.set(offer.join, offer.wrapped);
      const fragment = offer.link.slice(offer.link.indexOf('#'));
      const secret = fragment.split('.')[1];
      const seen = [];
      b.context.on('request', (request) => seen.push({ url: request.url(), body: request.postData() || '' }));
      await b.page.close();
      const page = await b.context.newPage();
      page.on('pageerror', (error) => b.errors.push(error.message));
      await page.goto(site.url + fragment);
      await page.waitForSelector('#modalRoot .modal');
      assert.equal(await page.evaluate(() => location.href), site.url, 'the fragment left the address bar');
      assert.match(await page.textContent('#modalRoot .modal'), /এই ডিভাইস সিঙ্কে যোগ করবেন\?.*এই ডিভাইসে থাকা তথ্য মুছবে না/);
      await page.click('#syncLinkJoin');
      await waitForStatus(page, /সিঙ্ক হয়েছে/);
      const joined = await waitForStored(page, (doc) => doc.tenants.length > 0 && doc.units.some((unit) => unit.unit === 'B-7'));
      assert.ok(joined.units.some((unit) => unit.unit === 'B-7'), 'its own unit stays');
      assert.equal((await storedSyncPlace(page)).series, 'A');

      // A payment on B takes B's series; A sees it, and B's unit, after its next round.
      await page.click('#nav [data-view="payments"]');
      await page.click('[data-add="payment"]');
      await page.selectOption('#pLease', { index: 1 });
      await page.click('#savePayment');
      const paid = (await waitForStored(page, (doc) => doc.payments.some((p) => p.serialSeries === 'A'))).payments.find((p) => p.serialSeries === 'A');
      assert.equal(paid.serial, 1);
      await page.waitForSelector('.receipt b:has-text("A১")');
      await waitForStatus(page, /সিঙ্ক হয়েছে/);
      await a.page.click('#syncNowBtn');
      const onA = await waitForStored(a.page, (doc) => doc.payments.some((p) => p.id === paid.id) && doc.units.some((unit) => unit.unit === 'B-7'));
      assert.ok(onA.payments.some((p) => p.id === paid.id && p.serialSeries === 'A'));

      assert.ok(seen.length > 5);
      for (const request of seen) {
        assert.equal(request.url.includes('#') || request.url.includes(secret), false, request.url);
        assert.equal(request.body.includes(secret), false, `${request.url} carries the secret`);
      }
      assert.deepEqual([...a.errors, ...b.errors], []);
    } finally {
      await a.close();
      await b.close();
    }
  });

  test('a link opened in a tab where the app is open already asks the same question, and "Not now" forgets it', async () => {
    const fake = fakeSync();
    const a = await device(site, fake, { token: 'TOKEN-A', id: 'DEV-AAAA0001' });
    const b = await device(site, fake, { token: 'TOKEN-B', id: 'DEV-BBBB0002', start: 'empty' });
    try {
      await turnOnSync(a.page);
      const place = await storedSyncPlace(a.page);
      const offer = await makeJoinOffer(new Uint8Array(place.dataKey), ACCOUNT, SITE);
      fake.offers.set(offer.join, offer.wrapped);
      // The same document: only the fragment changes, as when the phone hands the link to this tab.
      await b.page.evaluate((hash) => { location.hash = hash; }, offer.link.slice(offer.link.indexOf('#')));
      await b.page.waitForSelector('#syncLinkJoin');
      assert.equal(await b.page.evaluate(() => location.href), site.url, 'the fragment left the address bar');
      await b.page.click('#syncLinkLater');
      await b.page.waitForSelector('#modalRoot .modal', { state: 'detached' });
      assert.deepEqual(await b.page.evaluate(() => Object.keys(sessionStorage).filter((key) => sessionStorage.getItem(key).includes('#join='))), []);
      assert.equal(await storedSyncPlace(b.page), null, 'nothing joined');
      assert.equal(fake.offers.has(offer.join), true, 'the offer is still there for a later try');
      assert.deepEqual([...a.errors, ...b.errors], []);
    } finally {
      await a.close();
      await b.close();
    }
  });

  test('the status line says what stops sync or waits, in both languages', async () => {
    const fake = fakeSync();
    const a = await device(site, fake, { token: 'TOKEN-A', id: 'DEV-AAAA0001' });
    try {
      const { page } = a;
      await turnOnSync(page);
      const change = async (n) => {
        await page.click('#nav [data-view="settings"]');
        await page.fill('#sOwner', `Owner ${n}`);
        await page.click('#saveSettings');
      };
      const cases = [
        ['offline', async () => { fake.mode = 'offline'; await page.click('#syncNowBtn'); }, 'অফলাইন', 'offline'],
        ['waiting', async () => { fake.mode = 'busy'; for (const n of [1, 2, 3]) await change(n); }, '৩টি পরিবর্তন অপেক্ষায়', '3 changes waiting'],
        ['full', async () => { fake.mode = 'up'; fake.server.setQuota(10); await page.click('#syncNowBtn'); }, 'স্টোরেজ পূর্ণ', 'storage full'],
        ['session', async () => { fake.server.setQuota(1 << 30); fake.mode = 'session'; await page.click('#syncNowBtn'); }, 'আবার লগইন করুন', 'log in again'],
        ['synced', async () => { fake.mode = 'up'; await page.click('#syncNowBtn'); }, 'সিঙ্ক হয়েছে এইমাত্র', 'synced just now']
      ];
      for (const [state, make, bn, en] of cases) {
        await make();
        await page.waitForFunction(([s, text]) => document.getElementById('syncStatus').dataset.state === s &&
          document.getElementById('syncStatus').textContent === text, [state, `⟳ ${bn}`]);
        await page.click('.topbar [data-lang="en"]');
        assert.equal(await statusLine(page), `⟳ ${en}`, state);
        await page.click('.topbar [data-lang="bn"]');
      }
      assert.equal(fake.server.rows.length, 3, 'the three changes went once the server took them');
      assert.deepEqual(a.errors, []);
    } finally {
      await a.close();
    }
  });
});

// Puts the page in a theme and language through its own buttons.
async function wear(page, theme, lang) {
  await page.evaluate(([t, l]) => {
    if (document.body.classList.contains('light') !== (t === 'light')) document.getElementById('themeBtn').click();
    document.querySelector(`.topbar [data-lang="${l}"]`).click();
  }, [theme, lang]);
}

const ROUNDS = [{ width: 1366, height: 768 }, { width: 390, height: 844 }].flatMap((size) => ['dark', 'light']
  .flatMap((theme) => ['bn', 'en'].map((lang) => ({ size, theme, lang }))));

describe('sync\'s views for everyone', () => {
  let site;
  before(async () => {
    site = await http.start();
    await mkdir(SHOTS, { recursive: true });
  });
  after(() => site.close());

  test('axe-core finds nothing serious in the panel, the sheet, the join code, a new sheet, the join form and the link\'s question; screenshots are kept', async () => {
    const fake = fakeSync();
    const a = await device(site, fake, { token: 'TOKEN-A', id: 'DEV-AAAA0001' });
    const b = await device(site, fake, { token: 'TOKEN-B', id: 'DEV-BBBB0002', start: 'empty' });
    try {
      const found = [];
      const sweep = async (page, view, open, shot, part = '#modalRoot .modal') => {
        await page.addScriptTag({ path: join(ROOT, 'node_modules/axe-core/axe.min.js') });
        await page.addScriptTag({ path: join(ROOT, 'tests/web/lib/a11y-sweep.js') });
        for (const { size, theme, lang } of ROUNDS) {
          await page.setViewportSize(size);
          await wear(page, theme, lang);
          await open();
          await page.evaluate(() => Promise.all(document.getAnimations().map((animation) => animation.finished)));
          found.push(...await page.evaluate(([label, phone, selector]) => window.a11yCheck(label, phone, selector), [`${view} ${size.width} ${theme} ${lang}`, size.width < 700, part]));
          if (shot) await page.screenshot({ path: join(SHOTS, `${size.width}-${theme}-${view}-${lang}.png`) });
          await page.keyboard.press('Escape');
        }
      };
      const settings = async (page) => {
        // On a phone the menu hides the nav; the view opens the same either way.
        await page.evaluate(() => document.querySelector('#nav [data-view="settings"]').click());
        await page.evaluate(() => document.getElementById('syncPanel').scrollIntoView());
      };
      await sweep(a.page, 'sync-off', () => settings(a.page), false, '#syncPanel');
      await sweep(a.page, 'sync-sheet', async () => {
        await settings(a.page);
        await a.page.click('#syncTurnOn');
        await a.page.waitForSelector('.recoverySheet');
      }, true);
      await a.page.setViewportSize({ width: 1366, height: 768 });
      await turnOnSync(a.page);
      const place = await storedSyncPlace(a.page);
      await fake.transport('DEV-CCCC0003').request('enroll', { label: await sealLabel(new Uint8Array(place.dataKey), ACCOUNT, 'DEV-CCCC0003', 'Android phone • Chrome') });
      await a.page.click('#syncNowBtn');
      await sweep(a.page, 'sync', async () => {
        await settings(a.page);
        await a.page.waitForSelector('#syncPanel td:has-text("Android phone • Chrome")');
      }, true, 'body');
      await sweep(a.page, 'sync-code', async () => {
        await settings(a.page);
        await a.page.click('#syncJoinCode');
        await a.page.waitForSelector('.joinCode svg');
      }, false);
      await sweep(a.page, 'sync-new-sheet', async () => {
        await settings(a.page);
        await a.page.click('#syncNewSheet');
        await a.page.waitForSelector('.recoverySheet');
      }, true);
      await sweep(b.page, 'sync-join', async () => {
        await settings(b.page);
        // The panel asks the server by itself and offers to join; the button asks too.
        await b.page.waitForSelector('#syncWords', { timeout: 5000 }).catch(() => b.page.click('#syncTurnOn'));
        await b.page.waitForSelector('#syncWords');
      }, true, '#syncPanel');
      const offer = await makeJoinOffer(new Uint8Array(place.dataKey), ACCOUNT, SITE);
      await b.page.goto(site.url + offer.link.slice(offer.link.indexOf('#')));
      await b.page.waitForSelector('#syncLinkJoin');
      await sweep(b.page, 'sync-link', async () => {
        if (!(await b.page.$('#syncLinkJoin'))) await b.page.evaluate(() => document.dispatchEvent(new CustomEvent('tovra-entered')));
        await b.page.waitForSelector('#syncLinkJoin');
      }, false);
      assert.deepEqual(found, []);
      assert.deepEqual([...a.errors, ...b.errors], []);
    } finally {
      await a.close();
      await b.close();
    }
  });
});
