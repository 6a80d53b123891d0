// Two devices of one account against the real server: a PC-sized window turns sync on, a
// phone-sized one joins with the recovery sheet's words; a payment made on either shows on the
// other, and a tenant's photo taken on the PC shows on the phone.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { chooseStart, storedDoc, waitForStart, waitForStored } from './lib/app.mjs';
import { startAccountServer } from '../server/account-server.mjs';

const run = promisify(execFile);
const PHONE_NUMBER = '01711000009';
const PASSWORD = 'sync-test-password';

async function openDevice(server, viewport) {
  const profile = await newProfile();
  const context = await launch(profile, { viewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url + '/');
  await page.fill('#loginPhone', PHONE_NUMBER);
  await page.fill('#loginPass', PASSWORD);
  await page.click('#loginBtn');
  await page.waitForSelector('#startChoice:not(.hidden)');
  return { page, errors, close: async () => { await context.close(); await removeProfile(profile); } };
}

// Opens Settings; on a phone through the menu drawer.
async function openSettings(page) {
  if (await page.isVisible('#menuBtn')) await page.click('#menuBtn');
  await page.click('#nav [data-view="settings"]');
  await page.waitForSelector('#syncPanel');
}

const waitForSynced = (page) => page.waitForFunction(() => /সিঙ্ক হয়েছে/.test(document.getElementById('syncStatus').textContent), null, { timeout: 60000 });

// Opens the first tenant's window on the phone and waits until its photo is drawn from a stored picture.
async function photoShows(page) {
  await page.click('#menuBtn');
  await page.click('#nav [data-view="tenants"]');
  await page.click('[data-viewtenant="T-001"]');
  await page.waitForFunction(() => {
    const image = document.querySelector('#modalRoot img.profileLarge');
    return image && image.src.startsWith('blob:') && image.naturalWidth === 60;
  });
  await page.keyboard.press('Escape');
}

async function pay(page, leaseIndex) {
  if (await page.isVisible('#menuBtn')) await page.click('#menuBtn');
  await page.click('#nav [data-view="payments"]');
  await page.click('[data-add="payment"]');
  await page.selectOption('#pLease', { index: leaseIndex });
  await page.click('#savePayment');
  await page.waitForSelector('.receipt');
  await page.keyboard.press('Escape');
}

describe('two devices of one account through the real server', () => {
  let server;
  let dir;
  before(async () => {
    server = await startAccountServer();
    dir = await mkdtemp(join(tmpdir(), 'tovra-sync-devices-'));
    await run('convert', ['-size', '60x40', 'xc:orange', join(dir, 'photo.jpg')]);
    const registered = await fetch(server.url + '/api.php', {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ action: 'register', name: 'Sync Test', phone: PHONE_NUMBER, password: PASSWORD, device_id: 'DEV-SETUP001' })
    });
    assert.equal((await registered.json()).ok, true);
  });
  after(async () => {
    await server.close();
    await rm(dir, { recursive: true, force: true });
  });

  test('a payment on one shows on the other, pictures included', async () => {
    const pc = await openDevice(server, { width: 1366, height: 768 });
    const phone = await openDevice(server, { width: 390, height: 844 });
    try {
      await chooseStart(pc.page, 'sample');
      // A photo taken on the PC before sync: it travels as an encrypted picture.
      await pc.page.click('#nav [data-view="tenants"]');
      await pc.page.click('[data-edittenant="T-001"]');
      await pc.page.setInputFiles('input[data-imgkey="photo"]:not([capture])', join(dir, 'photo.jpg'));
      await pc.page.waitForFunction(() => document.getElementById('prev_photo').src.startsWith('data:image/jpeg'));
      await pc.page.click('#saveTenant');
      await waitForStored(pc.page, (doc) => doc.tenants[0].photo.startsWith('data:image/jpeg'));

      await openSettings(pc.page);
      await pc.page.click('#syncTurnOn');
      await pc.page.waitForSelector('.recoverySheet');
      const words = await pc.page.$$eval('.recoveryWords li', (items) => items.map((item) => item.textContent));
      await pc.page.click('#syncEnable');
      await waitForSynced(pc.page);

      await chooseStart(phone.page, 'empty');
      await openSettings(phone.page);
      // The panel asks the server at once: sync is on for the account, so it offers to join.
      await phone.page.waitForSelector('#syncWords', { timeout: 5000 }).catch(() => phone.page.click('#syncTurnOn'));
      await phone.page.waitForSelector('#syncWords');
      await phone.page.fill('#syncWords', words.map((word, i) => `${i + 1}. ${word}`).join('\n'));
      await phone.page.click('#syncJoinWords');
      await waitForSynced(phone.page);
      const onPhone = await waitForStored(phone.page, (doc) => doc.tenants.length > 0);
      const onPc = await storedDoc(pc.page);
      assert.deepEqual(onPhone.tenants.map((t) => t.id), onPc.tenants.map((t) => t.id));
      assert.equal(onPhone.tenants[0].photo, onPc.tenants[0].photo, 'the photo came whole');

      // The photo shows on the phone.
      await photoShows(phone.page);

      // A picture missing when it is shown (its stored copy gone) is fetched from the server then,
      // kept, and drawn.
      const photoKey = await phone.page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('tovra_house_rent_local_db_v1');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(['app', 'images'], 'readwrite');
          const read = tx.objectStore('app').get('db');
          read.onsuccess = () => {
            const key = read.result.tenants.find((tenant) => tenant.id === 'T-001').photo.slice('stored-image:'.length);
            tx.objectStore('images').delete(key);
            tx.oncomplete = () => { open.result.close(); resolve(key); };
          };
        };
      }));
      await phone.page.reload();
      await waitForSynced(phone.page);
      const fetched = [];
      phone.page.on('request', (request) => { if (request.method() === 'GET' && request.url().includes('/sync/blob/')) fetched.push(request.url()); });
      await photoShows(phone.page);
      assert.ok(fetched.length > 0, 'the picture came from the server');
      assert.equal((await storedDoc(phone.page)).tenants[0].photo, onPc.tenants[0].photo, `${photoKey} is kept again`);

      // A payment on the phone (its receipts in series "A") reaches the PC, and one on the PC the phone.
      const paymentsBefore = onPc.payments.length;
      await pay(phone.page, 1);
      const phonePayment = (await waitForStored(phone.page, (doc) => doc.payments.some((p) => p.serialSeries === 'A'))).payments.find((p) => p.serialSeries === 'A');
      await waitForSynced(phone.page);
      await openSettings(pc.page);
      await pc.page.click('#syncNowBtn');
      await waitForStored(pc.page, (doc) => doc.payments.some((p) => p.id === phonePayment.id));
      await pay(pc.page, 0);
      const pcDoc = await waitForStored(pc.page, (doc) => doc.payments.length === paymentsBefore + 2);
      const pcPayment = pcDoc.payments.find((p) => p.id !== phonePayment.id && !onPc.payments.some((q) => q.id === p.id));
      assert.equal(pcPayment.serialSeries, undefined, 'the first device keeps its plain numbers');
      await waitForSynced(pc.page);
      await openSettings(phone.page);
      await phone.page.click('#syncNowBtn');
      const phoneDoc = await waitForStored(phone.page, (doc) => doc.payments.some((p) => p.id === pcPayment.id));
      assert.deepEqual(phoneDoc.payments.map((p) => p.id).sort(), pcDoc.payments.map((p) => p.id).sort());
      assert.deepEqual([...pc.errors, ...phone.errors], []);
    } finally {
      await pc.close();
      await phone.close();
    }
  });
});
