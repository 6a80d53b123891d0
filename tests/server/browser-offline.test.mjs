// Served by the real server, the page installs its service worker over plain http on loopback and
// then starts from its cache once the server is gone; only the account request needs the server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitForStart } from '../web/lib/app.mjs';
import { launch, newProfile, removeProfile } from '../web/lib/chromium.mjs';
import { startAccountServer } from './account-server.mjs';
import { VERSION } from '../../webapp/src/version.js';
import { precacheList } from '../../packaging/shipped-files.mjs';

test('the page reloads from its cache after the server has stopped', async () => {
  const server = await startAccountServer();
  const profile = await newProfile();
  const context = await launch(profile);
  try {
    const page = await context.newPage();
    await page.goto(server.url + '/');
    await waitForStart(page);
    const cached = await page.evaluate(async (cacheName) => {
      await navigator.serviceWorker.ready;
      const cache = await caches.open(cacheName);
      return (await cache.keys()).map((request) => new URL(request.url).pathname);
    }, `tovra-house-rent-v${VERSION}`);
    assert.deepEqual(cached.sort(), (await precacheList()).map((file) => (file === './' ? '/' : `/${file}`)).sort());
    assert.ok(cached.includes('/config.js'));

    assert.equal(await server.stop(), 0);
    await assert.rejects(fetch(server.url + '/'));

    await page.reload();
    await waitForStart(page);
    assert.equal(await page.evaluate(() => TOVRA_CONFIG.apiUrl), server.url + '/api.php');
    assert.equal(await page.evaluate(() => document.getElementById('siteFoot').textContent),
      'TovraSoft • ' + server.url.replace(/^https?:\/\//, ''));
    const pictures = await page.$$eval('img', (images) => images.map((img) => img.complete && img.naturalWidth > 0));
    assert.ok(pictures.length > 0 && pictures.every(Boolean));

    await page.fill('#loginPhone', '01711223344');
    await page.fill('#loginPass', 'bari-bhara');
    await page.click('#loginBtn');
    await page.waitForFunction(() => document.getElementById('authNotice').textContent ===
      'লগইনের জন্য ইন্টারনেট সংযোগ প্রয়োজন। একবার লগইন হলে এই ডিভাইসে সেশন থাকবে।');
    await page.screenshot({ path: join(tmpdir(), 'tovra-server-offline-reload.png') });
  } finally {
    await context.close();
    await removeProfile(profile);
    await server.close();
  }
});
