// Start-up around the page: the footer's site name and the service worker where the page is served
// from a website.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { ORIGINS, WEBAPP, openApp, waitForStart } from './lib/app.mjs';
import { startStaticServer } from './lib/server.mjs';
import { VERSION } from '../../webapp/src/version.js';

describe('footer site name', () => {
  let server;
  before(async () => { server = await startStaticServer(WEBAPP); });
  after(() => server.close());

  test('siteUrl without its http or https prefix, or whole when it has neither', async () => {
    const cases = [
      ['https://rent.example', 'TovraSoft • rent.example'],
      ['http://rent.example:8080', 'TovraSoft • rent.example:8080'],
      ['rent.example', 'TovraSoft • rent.example'],
      ['ftp://rent.example', 'TovraSoft • ftp://rent.example']
    ];
    const profile = await newProfile();
    try {
      const context = await launch(profile, { serviceWorkers: 'block' });
      let siteUrl = '';
      await context.route('**/config.js', (route) => route.fulfill({
        contentType: 'text/javascript',
        body: `var TOVRA_CONFIG = { siteUrl: ${JSON.stringify(siteUrl)}, apiUrl: '/api.php', desktopDownload: '/setup.exe' };`
      }));
      const page = await context.newPage();
      for (const [url, footer] of cases) {
        siteUrl = url;
        await page.goto(server.url + 'index.html');
        await waitForStart(page);
        assert.equal(await page.textContent('#siteFoot'), footer);
      }
      await context.close();
    } finally {
      await removeProfile(profile);
    }
  });
});

describe('service worker', () => {
  test('from a file the worker cannot register and the page shows nothing of it', async () => {
    const profile = await newProfile();
    try {
      const context = await launch(profile);
      const errors = [];
      context.on('weberror', (error) => errors.push(String(error.error())));
      const page = await openApp(context, (await ORIGINS[0].start()).url);
      await page.waitForLoadState('load');
      assert.deepEqual(errors, []);
      assert.equal(await page.textContent('#authNotice'), 'যেকোনো নতুন ব্যবহারকারী রেজিস্টার করে লগইন করতে পারবেন।');
      await context.close();
    } finally {
      await removeProfile(profile);
    }
  });

  test('from a website the worker caches the files: the page starts with the network gone and an old cache is dropped', async () => {
    const server = await startStaticServer(WEBAPP);
    const profile = await newProfile();
    try {
      const earlier = await launch(profile, { serviceWorkers: 'block' });
      const earlierPage = await earlier.newPage();
      await earlierPage.goto(server.url + 'index.html');
      await earlierPage.evaluate(() => caches.open('tovra-house-rent-v0.9.0').then((c) => c.put('old', new Response('old'))));
      await earlier.close();

      const context = await launch(profile);
      const page = await context.newPage();
      await page.goto(server.url + 'index.html');
      await waitForStart(page);
      await page.evaluate(async () => {
        const worker = (await navigator.serviceWorker.ready).active;
        if (worker.state !== 'activated') {
          await new Promise((resolve) => worker.addEventListener('statechange', () => worker.state === 'activated' && resolve()));
        }
      });
      assert.deepEqual(await page.evaluate(() => caches.keys()), [`tovra-house-rent-v${VERSION}`]);

      await server.close();
      await context.setOffline(true);
      await page.reload();
      await waitForStart(page);
      const loaded = await page.evaluate(() => Promise.all(
        ['styles.css', 'config.js', 'app.js', 'assets/rental-bg.svg', 'assets/tenant1.svg'].map((f) => fetch(f).then((r) => r.status))));
      assert.deepEqual(loaded, [200, 200, 200, 200, 200]);
      assert.ok(await page.evaluate(() => document.styleSheets[0].cssRules.length > 10));

      await page.fill('#loginPhone', '017');
      await page.fill('#loginPass', 'pw');
      await page.click('#loginBtn');
      await page.waitForFunction(() => document.getElementById('authNotice').textContent.startsWith('লগইনের জন্য ইন্টারনেট'));
      await context.close();
    } finally {
      await server.close().catch(() => {});
      await removeProfile(profile);
    }
  });
});
