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

// The first tenant's pictures taken on the PC: the photo and both sides of the ID.
const PICTURE_FIELDS = ['photo', 'idFront', 'idBack'];

// Opens the first tenant's window on the phone and waits until its photo and both ID pictures are
// drawn from stored pictures.
async function picturesShow(page) {
  await page.click('#menuBtn');
  await page.click('#nav [data-view="tenants"]');
  await page.click('[data-viewtenant="T-001"]');
  await page.waitForFunction(() => {
    const images = [...document.querySelectorAll('#modalRoot img.profileLarge, #modalRoot .docGallery img')];
    return images.length === 3 && images.every((image) => image.src.startsWith('blob:') && image.naturalWidth === 60);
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
      // Pictures taken on the PC before sync: each travels as an encrypted picture.
      await pc.page.click('#nav [data-view="tenants"]');
      await pc.page.click('[data-edittenant="T-001"]');
      for (const field of PICTURE_FIELDS) {
        await pc.page.setInputFiles(`input[data-imgkey="${field}"]:not([capture])`, join(dir, 'photo.jpg'));
        await pc.page.waitForFunction((id) => document.getElementById(id).src.startsWith('data:image/jpeg'), `prev_${field}`);
      }
      await pc.page.click('#saveTenant');
      await waitForStored(pc.page, (doc) => PICTURE_FIELDS.every((field) => doc.tenants[0][field].startsWith('data:image/jpeg')));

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
      for (const field of PICTURE_FIELDS) assert.equal(onPhone.tenants[0][field], onPc.tenants[0][field], `the ${field} came whole`);

      // The pictures show on the phone.
      await picturesShow(phone.page);

      // Pictures missing when they are shown (their stored copies gone) are fetched from the server
      // then, together in one request, kept, and drawn.
      const pictureKeys = await phone.page.evaluate((fields) => new Promise((resolve, reject) => {
        const open = indexedDB.open('tovra_house_rent_local_db_v1');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(['app', 'images'], 'readwrite');
          const read = tx.objectStore('app').get('db');
          read.onsuccess = () => {
            const tenant = read.result.tenants.find((record) => record.id === 'T-001');
            const keys = fields.map((field) => tenant[field].slice('stored-image:'.length));
            for (const key of keys) tx.objectStore('images').delete(key);
            tx.oncomplete = () => { open.result.close(); resolve(keys); };
          };
        };
      }), PICTURE_FIELDS);
      await phone.page.reload();
      await waitForSynced(phone.page);
      const fetched = [];
      phone.page.on('request', (request) => {
        const body = request.method() === 'POST' && request.url().endsWith('/sync') ? JSON.parse(request.postData()) : null;
        if (body?.action === 'chunks') fetched.push(body.chunks.length);
      });
      await picturesShow(phone.page);
      assert.deepEqual(fetched, [3], 'the three pictures came from the server in one request');
      const kept = (await storedDoc(phone.page)).tenants[0];
      for (const field of PICTURE_FIELDS) assert.equal(kept[field], onPc.tenants[0][field], `${field} (${pictureKeys}) is kept again`);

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
