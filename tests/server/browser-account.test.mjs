// Registering and logging in from the real page in Chromium against the real server, both from
// the server's own address and from the page's files, which have no web origin of their own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KEYS, chooseStart, storedKey, waitForStart } from '../web/lib/app.mjs';
import { launch, newProfile, removeProfile } from '../web/lib/chromium.mjs';
import { PAGE_WAYS, startAccountServer } from './account-server.mjs';

// Every refusal of the page's Content-Security-Policy, as the page itself reports it.
function watchPolicy() {
  window.policyViolations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.policyViolations.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
}

async function notice(page, text) {
  await page.waitForFunction((t) => document.getElementById('authNotice').textContent === t, text);
}

for (const way of PAGE_WAYS) {
  test(`register then log in ${way.name}`, async () => {
    const server = await startAccountServer();
    const site = await way.open(server);
    const profile = await newProfile();
    const context = await launch(profile, { serviceWorkers: 'block' });
    try {
      await context.addInitScript(watchPolicy);
      const page = await context.newPage();
      const consoleViolations = [];
      page.on('console', (message) => {
        if (/Content.Security.Policy/i.test(message.text())) consoleViolations.push(message.text());
      });
      await page.goto(site.url);
      await waitForStart(page);

      await page.click('#showRegister');
      await page.fill('#regName', 'Rahima Khatun');
      await page.fill('#regPhone', '01711223344');
      await page.fill('#regPass', 'bari-bhara');
      await page.fill('#regConfirm', 'bari-bhara');
      await page.click('#regBtn');
      await notice(page, 'রেজিস্টার হয়েছে। এখন আপনার পাসওয়ার্ড দিয়ে লগইন করুন।');
      assert.equal(await page.inputValue('#loginPhone'), '01711223344');

      // The server's refusal reaches the user word for word.
      await page.fill('#loginPass', 'wrong');
      await page.click('#loginBtn');
      await notice(page, 'মোবাইল নম্বর বা পাসওয়ার্ড সঠিক নয়। / Wrong mobile number or password.');

      await page.fill('#loginPass', 'bari-bhara');
      await page.click('#loginBtn');
      // A new device asks how to begin; the sample gives every view something to draw.
      await chooseStart(page, 'sample');
      const session = JSON.parse(await storedKey(page, KEYS.auth));
      assert.equal(session.offline, false);
      assert.deepEqual(Object.keys(session.user).sort(), ['id', 'name', 'phone']);
      assert.equal(session.user.name, 'Rahima Khatun');
      assert.equal(session.user.phone, '01711223344');
      assert.match(server.output(), /registered/);
      // Every view of the application draws under the server's policy without a refusal.
      const views = await page.$$eval('#nav .navbtn', (buttons) => buttons.length);
      for (let i = 0; i < views; i++) {
        await page.evaluate((n) => document.querySelectorAll('#nav .navbtn')[n].click(), i);
        await page.waitForFunction((n) => document.querySelectorAll('#nav .navbtn')[n].classList.contains('active'), i);
      }
      await page.reload();
      await waitForStart(page);
      assert.deepEqual(await page.evaluate(() => window.policyViolations), []);
      assert.deepEqual(consoleViolations, []);
      await page.screenshot({ path: join(tmpdir(), `tovra-server-login-${way.name.split(' ').pop()}.png`) });
    } finally {
      await context.close();
      await removeProfile(profile);
      await site.close();
      await server.close();
    }
  });
}
