// Two windows of the application on one browser profile, as when the launcher is started twice.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { ORIGINS, chooseStart, keepSession, openApp, storedDoc, navCounters, deleteThroughButton, waitForStored } from './lib/app.mjs';

async function waitForCounter(page, key, value) {
  await page.waitForFunction(([k, v]) => {
    const em = document.querySelector(`#nav [data-view="${k}"] em`);
    return (em ? em.textContent : null) === v;
  }, [key, value]);
}

for (const origin of ORIGINS) {
  describe(`two windows on one profile, page from ${origin.name}`, () => {
    let site;
    before(async () => { site = await origin.start(); });
    after(() => site.close());

    test('a change made in one window is neither lost nor overwritten by the other', async () => {
      const profile = await newProfile();
      // Closed also when a check fails, so that a failing test cannot keep the run waiting.
      let context = null;
      try {
        context = await launch(profile);
        await keepSession(context);
        const first = await openApp(context, site.url);
        await chooseStart(first, 'sample');
        const second = await openApp(context, site.url);

        await deleteThroughButton(first, 'tenants', 'T-001');
        await waitForCounter(second, 'tenants', '১');

        await deleteThroughButton(second, 'maintenance', 'M-001');
        await waitForCounter(first, 'maintenance', null);

        await deleteThroughButton(first, 'notices', 'N-001');
        const doc = await waitForStored(first, (d) => d.notices.length === 0);
        assert.deepEqual(doc.tenants.map((t) => t.id), ['T-002']);
        assert.deepEqual(doc.maintenance, []);
        assert.deepEqual(doc.notices, []);
        assert.deepEqual(await navCounters(second), await navCounters(first));
      } finally {
        if (context) await context.close();
        await removeProfile(profile);
      }
    });

    test('two windows saving at the same moment both keep their change', async () => {
      const profile = await newProfile();
      // Closed also when a check fails, so that a failing test cannot keep the run waiting.
      let context = null;
      try {
        context = await launch(profile);
        await keepSession(context);
        const first = await openApp(context, site.url);
        await chooseStart(first, 'sample');
        const second = await openApp(context, site.url);
        // Neither window hears of the other's save before it makes its own change.
        const cutOff = () => { window.BroadcastChannel.prototype.postMessage = () => {}; };
        await first.evaluate(cutOff);
        await second.evaluate(cutOff);
        for (const page of [first, second]) await page.click('#nav [data-view="expenses"]');
        const addExpense = async (page, text) => {
          await page.click('[data-add="expense"]');
          await page.fill('#exDesc', text);
        };
        await addExpense(first, 'from the first window');
        await addExpense(second, 'from the second window');
        await Promise.all([first.click('#saveExpense'), second.click('#saveExpense')]);
        const doc = await waitForStored(first, (d) => d.expenses.length === 3);
        assert.deepEqual(doc.expenses.slice(1).map((e) => e.description).sort(), ['from the first window', 'from the second window']);
        // A window that had to take the other's document shows both changes.
        const shown = async (page) => (await page.$$eval('#main tbody tr td:nth-child(3)', (cells) => cells.map((c) => c.textContent))).sort();
        await first.waitForFunction(() => document.querySelectorAll('#main tbody tr').length >= 2);
        const listed = [await shown(first), await shown(second)];
        assert.ok(listed.some((rows) => rows.length === 3), JSON.stringify(listed));
      } finally {
        if (context) await context.close();
        await removeProfile(profile);
      }
    });
  });
}
