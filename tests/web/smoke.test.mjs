// The installed page opened straight from its files shows the login page and nothing else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { FILE_URL, waitForStart } from './lib/app.mjs';

test('index.html from file:// shows the login page', async () => {
  const profile = await newProfile();
  try {
    const context = await launch(profile);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(FILE_URL);
    // The login page's own script is enough to show it; the application comes at the first touch.
    assert.equal(await page.evaluate(() => 'tovraApplication' in window), false);
    assert.equal(await page.isVisible('#loginForm'), true);
    await waitForStart(page);
    assert.equal(await page.title(), 'Tovra House Rent Management');
    assert.equal(await page.isVisible('#loginPage'), true);
    assert.equal(await page.isVisible('#loginForm'), true);
    assert.equal(await page.isVisible('#appShell'), false);
    assert.equal(await page.isVisible('#registerForm'), false);
    assert.equal(await page.textContent('#authTitle'), 'অ্যাকাউন্টে লগইন');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await removeProfile(profile);
  }
});
