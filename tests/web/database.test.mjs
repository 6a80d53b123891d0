// The local database: first start, restarts, the fallback copy and a save that cannot be stored.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { KEYS, ORIGINS, chooseStart, deleteThroughButton, fallbackDoc, keepSession, navCounters, openApp, openLoggedIn, storedDoc, storedKey, unsavedOperations, waitForStored } from './lib/app.mjs';

const SEED_IDS = {
  properties: ['PR-001'],
  units: ['U-101', 'U-102', 'U-201', 'U-202'],
  tenants: ['T-001', 'T-002'],
  leases: ['L-001', 'L-002'],
  payments: ['RC-001', 'RC-002'],
  utilities: ['UB-001', 'UB-002'],
  vehicles: ['V-001'],
  maintenance: ['M-001'],
  visitors: ['VS-001'],
  expenses: ['EX-001'],
  notices: ['N-001']
};
const DELETABLE = Object.keys(SEED_IDS).filter((name) => name !== 'properties');
const ids = (doc) => Object.fromEntries(Object.keys(SEED_IDS).map((name) => [name, doc[name].map((r) => r.id)]));

// Ways for the page's storage to fail, installed before the page's own script runs.
const FAILURES = {
  'IndexedDB cannot be opened': () => {
    IDBFactory.prototype.open = function () { throw new DOMException('switched off', 'UnknownError'); };
  },
  'IndexedDB refuses the write': () => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('disk full', 'QuotaExceededError'); };
  }
};
const FALLBACK_FULL = () => {
  window.fallbackFull = true;
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (window.fallbackFull && key.endsWith('_fallback')) throw new DOMException('full', 'QuotaExceededError');
    return setItem.call(this, key, value);
  };
};

for (const origin of ORIGINS) {
  describe(`local database, page from ${origin.name}`, () => {
    let site;
    before(async () => { site = await origin.start(); });
    after(() => site.close());

    test('the first start stores nothing until asked, then the chosen sample; a restart loads the stored document', async () => {
      const profile = await newProfile();
      try {
        let context = await launch(profile);
        await keepSession(context);
        await context.addInitScript(() => {
          window.writeOptions = [];
          const transaction = IDBDatabase.prototype.transaction;
          IDBDatabase.prototype.transaction = function (store, mode, options) {
            if (mode === 'readwrite') window.writeOptions.push(options);
            return transaction.apply(this, arguments);
          };
        });
        let page = await openApp(context, site.url);
        assert.equal(await storedDoc(page), undefined);
        assert.deepEqual(await page.evaluate(() => window.writeOptions), []);
        const seeded = await chooseStart(page, 'sample');
        assert.deepEqual(Object.keys(seeded), ['settings', ...Object.keys(SEED_IDS)]);
        assert.deepEqual(ids(seeded), SEED_IDS);
        for (const name of Object.keys(SEED_IDS)) assert.ok(seeded[name].every((record) => record.sample === true), name);
        assert.deepEqual(await page.evaluate(() => window.writeOptions), [{ durability: 'strict' }]);
        assert.deepEqual(await navCounters(page), { ...Object.fromEntries(Object.keys(await navCounters(page)).map((k) => [k, null])), tenants: '২', maintenance: '১' });

        await deleteThroughButton(page, 'tenants', 'T-001');
        await waitForStored(page, (doc) => doc.tenants.length === 1);
        await context.close();

        context = await launch(profile);

        await keepSession(context);
        page = await openApp(context, site.url);
        const reloaded = await storedDoc(page);
        assert.deepEqual(reloaded.tenants.map((t) => t.id), ['T-002']);
        // The tenant held the lease of A-1: deleting her ended it and freed the unit.
        assert.deepEqual(reloaded.units, seeded.units.map((unit) => (unit.id === 'U-101' ? { ...unit, status: 'available' } : unit)));
        assert.equal((await navCounters(page)).tenants, '১');
        await context.close();
      } finally {
        await removeProfile(profile);
      }
    });

    test('after every record is deleted a restart shows empty collections, not the seed', async () => {
      const profile = await newProfile();
      try {
        let context = await launch(profile);
        await keepSession(context);
        let page = await openApp(context, site.url);
        await chooseStart(page, 'sample');
        for (const name of DELETABLE) {
          for (const id of SEED_IDS[name]) await deleteThroughButton(page, name, id);
        }
        await waitForStored(page, (doc) => DELETABLE.every((name) => doc[name].length === 0));
        await context.close();

        context = await launch(profile);

        await keepSession(context);
        page = await openApp(context, site.url);
        const doc = await storedDoc(page);
        for (const name of DELETABLE) assert.deepEqual(doc[name], [], name);
        assert.deepEqual(doc.properties.map((p) => p.id), ['PR-001']);
        assert.equal((await navCounters(page)).tenants, null);
        assert.equal((await navCounters(page)).maintenance, null);
        await context.close();
      } finally {
        await removeProfile(profile);
      }
    });

    for (const [failure, install] of Object.entries(FAILURES)) {
      // A database that opened keeps the document; the change it could not take waits in
      // localStorage as operations. One that never opened has the whole document in localStorage.
      // The device logs in as a person would (see openLoggedIn): a session written as each
      // document starts would leave Chromium's localStorage of a file page cut off now and then.
      test(`${failure}: changes are kept in localStorage and survive a restart`, async () => {
        const profile = await newProfile();
        let context = null;
        try {
          context = await launch(profile);
          await context.addInitScript(install);
          let page = await openLoggedIn(context, site.url);
          assert.deepEqual(ids(await chooseStart(page, 'sample', fallbackDoc)), SEED_IDS);
          await deleteThroughButton(page, 'tenants', 'T-002');
          if (failure === 'IndexedDB cannot be opened') {
            await waitForStored(page, (doc) => doc.tenants.length === 1, fallbackDoc);
          } else {
            await waitForStored(page, (ops) => ops.some((op) => op.op === 'delete' && op.id === 'T-002'), unsavedOperations);
          }
          await context.close();

          context = await launch(profile);
          await context.addInitScript(install);
          page = await openApp(context, site.url);
          assert.equal(await page.isVisible('#startChoice'), false, 'a device with the fallback copy has data');
          assert.equal((await navCounters(page)).tenants, '১');
          assert.deepEqual((await fallbackDoc(page)).units.map((u) => u.id), SEED_IDS.units);
          assert.equal(await page.isVisible('#saveWarning'), false);
        } finally {
          if (context) await context.close();
          await removeProfile(profile);
        }
      });
    }

    test('both writes failing: a warning in the current language, the page keeps working, the next save clears it', async () => {
      const profile = await newProfile();
      try {
        const context = await launch(profile);
        await keepSession(context);
        await context.addInitScript(FAILURES['IndexedDB cannot be opened']);
        await context.addInitScript(FALLBACK_FULL);
        const page = await openApp(context, site.url);
        await page.click('#startSample');
        const warning = page.locator('#saveWarning');
        await warning.waitFor({ state: 'visible' });
        assert.equal(await warning.textContent(),
          'এই পরিবর্তন এই ডিভাইসে সংরক্ষণ করা যায়নি। তথ্য হারানো এড়াতে এখনই ব্যাকআপ ডাউনলোড করুন।');

        await page.click('.topbar [data-lang="en"]');
        assert.equal(await warning.textContent(),
          'This change could not be saved on this device. Download a backup now so that nothing is lost.');

        await deleteThroughButton(page, 'tenants', 'T-002');
        assert.equal((await navCounters(page)).tenants, '1');
        assert.equal(await warning.isVisible(), true);
        assert.equal(await storedKey(page, KEYS.fallback), null);

        await page.evaluate(() => { window.fallbackFull = false; });
        await deleteThroughButton(page, 'maintenance', 'M-001');
        const saved = await waitForStored(page, (doc) => doc.maintenance.length === 0, fallbackDoc);
        assert.deepEqual(saved.tenants.map((t) => t.id), ['T-001']);
        await page.waitForSelector('#saveWarning', { state: 'hidden' });
        await context.close();
      } finally {
        await removeProfile(profile);
      }
    });
  });
}
