// The navigation with its counters, the generic delete, the maintenance toggle and the drawer.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import {
  ORIGINS, chooseStart, keepSession, openApp, openWithModules, storedDoc, navCounters, deleteThroughButton, waitForStored
} from './lib/app.mjs';

const NAV = [
  ['dashboard', '▦', 'ড্যাশবোর্ড', 'Dashboard'],
  ['units', '🏠', 'বাড়ি/ফ্ল্যাট/ইউনিট', 'Properties & Units'],
  ['tenants', '👤', 'ভাড়াটিয়া ও পরিচয়পত্র', 'Tenants & ID'],
  ['leases', '📝', 'ভাড়ার চুক্তি', 'Rental Agreements'],
  ['payments', '৳', 'ভাড়া আদায় ও রসিদ', 'Rent & Receipts'],
  ['utilities', '💡', 'ইউটিলিটি বিল', 'Utility Bills'],
  ['vehicles', '🚗', 'গাড়ি/পার্কিং', 'Vehicles & Parking'],
  ['maintenance', '🔧', 'মেরামত/রক্ষণাবেক্ষণ', 'Maintenance'],
  ['visitors', '🛡', 'ভিজিটর/নিরাপত্তা', 'Visitors & Security'],
  ['expenses', '▾', 'খরচ', 'Expenses'],
  ['notices', '📢', 'নোটিশ', 'Notices'],
  ['reports', '▥', 'রিপোর্ট', 'Reports'],
  ['backup', '⟳', 'ব্যাকআপ', 'Backup'],
  ['settings', '⚙', 'সেটিংস', 'Settings']
];

const readNav = (page) => page.$$eval('#nav .navbtn', (buttons) => buttons.map((b) => ({
  key: b.dataset.view,
  icon: b.querySelector('span').textContent,
  label: b.querySelector('b').textContent,
  active: b.classList.contains('active')
})));

for (const origin of ORIGINS) {
  describe(`generic delete, page from ${origin.name}`, () => {
    let site;
    before(async () => { site = await origin.start(); });
    after(() => site.close());

    test('asks first: declining changes nothing, confirming removes one record and the counter follows at once', async () => {
      const profile = await newProfile();
      try {
        const context = await launch(profile);
        await keepSession(context);
        const page = await openApp(context, site.url);
        const before = await chooseStart(page, 'sample');

        const declined = await deleteThroughButton(page, 'maintenance', 'M-001', { confirm: false });
        assert.deepEqual(declined, { type: 'confirm', message: 'এই তথ্য মুছবেন?' });
        assert.equal((await navCounters(page)).maintenance, '১');
        await page.waitForTimeout(300);
        assert.deepEqual(await storedDoc(page), before);

        await page.click('.topbar [data-lang="en"]');
        const confirmed = await deleteThroughButton(page, 'maintenance', 'M-001');
        assert.deepEqual(confirmed, { type: 'confirm', message: 'Delete this record?' });
        assert.equal((await navCounters(page)).maintenance, null);
        const after = await waitForStored(page, (doc) => doc.maintenance.length === 0);
        assert.deepEqual(after, { ...before, maintenance: [] });
        await context.close();
      } finally {
        await removeProfile(profile);
      }
    });
  });
}

describe('navigation, counters and handlers', () => {
  let app;
  let page;
  const errors = [];
  before(async () => {
    app = await openWithModules();
    page = app.page;
    page.on('pageerror', (error) => errors.push(error.message));
  });
  after(() => app.close());

  test('fourteen entries in order; every entry draws and becomes the only active one', async () => {
    assert.deepEqual(await readNav(page), NAV.map(([key, icon, bn]) => ({ key, icon, label: bn, active: key === 'dashboard' })));
    await page.click('.topbar [data-lang="en"]');
    for (const [key, , , en] of NAV) {
      await page.click(`#nav [data-view="${key}"]`);
      const nav = await readNav(page);
      assert.deepEqual(nav.filter((b) => b.active).map((b) => b.key), [key]);
      assert.deepEqual(nav.map((b) => b.label), NAV.map((n) => n[3]));
      assert.equal(await page.textContent('#windowTitle'), `House Rent — ${en}`);
    }
    assert.deepEqual(errors, []);
    await page.click('.topbar [data-lang="bn"]');
    await page.click('#nav [data-view="dashboard"]');
  });

  test('counters: tenants by count, maintenance by jobs not done, none at zero', async () => {
    const cases = [
      [{ tenants: [], maintenance: [] }, null, null],
      [{ tenants: [{ id: 'a' }, { id: 'b' }, { id: 'c' }], maintenance: [{ id: 'm', status: 'open' }, { id: 'n', status: 'done' }] }, '৩', '১'],
      [{ tenants: [{ id: 'a' }], maintenance: [{ id: 'm', status: 'done' }, { id: 'n', status: 'weird' }] }, '১', '১'],
      [{ tenants: undefined, maintenance: 'not a list' }, null, null]
    ];
    for (const [collections, tenants, maintenance] of cases) {
      const counters = await page.evaluate(async (c) => {
        const { currentDoc, replaceDoc } = await import('./src/store/document.js');
        const { renderNav } = await import('./src/ui/shell.js');
        const saved = currentDoc();
        replaceDoc({ ...saved, ...c });
        renderNav();
        replaceDoc(saved);
        return Array.from(document.querySelectorAll('#nav em')).map((em) => [em.closest('[data-view]').dataset.view, em.textContent]);
      }, collections);
      assert.deepEqual(counters, [['tenants', tenants], ['maintenance', maintenance]].filter(([, n]) => n !== null), JSON.stringify(collections));
    }
    await page.evaluate(async () => (await import('./src/ui/shell.js')).renderNav());
  });

  test('the maintenance toggle flips open and done, saves and redraws the counter', async () => {
    const press = async () => {
      await page.evaluate(() => {
        document.body.insertAdjacentHTML('beforeend', '<button id="testToggle" data-maint="M-001">t</button>');
      });
      await page.click('#testToggle');
      await page.evaluate(() => document.getElementById('testToggle').remove());
    };
    await press();
    assert.equal((await navCounters(page)).maintenance, null);
    assert.equal((await waitForStored(page, (doc) => doc.maintenance[0].status === 'done')).maintenance[0].status, 'done');
    await press();
    assert.equal((await navCounters(page)).maintenance, '১');
    assert.equal((await waitForStored(page, (doc) => doc.maintenance[0].status === 'open')).maintenance[0].status, 'open');
  });

  test('an unknown form kind opens nothing; a delete of a missing record still saves; a non-list collection is left alone', async () => {
    page.on('dialog', (dialog) => dialog.accept());
    const beforeDoc = await storedDoc(page);
    await page.evaluate(() => {
      document.body.insertAdjacentHTML('beforeend',
        '<div id="testButtons"><button id="tAdd" data-add="spaceship">a</button>' +
        '<button id="tMissing" data-deltype="tenants" data-delid="T-404">b</button>' +
        '<button id="tSettings" data-deltype="settings" data-delid="x">c</button>' +
        '<button id="tProto" data-deltype="__proto__" data-delid="x">d</button></div>');
      window.saves = 0;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) { if (key === 'db') window.saves++; return put.apply(this, arguments); };
    });
    for (const id of ['#tAdd', '#tSettings', '#tProto']) await page.click(id);
    assert.equal(await page.evaluate(() => document.getElementById('modalRoot').innerHTML), '');
    assert.equal(await page.evaluate(() => window.saves), 0);
    await page.click('#tMissing');
    assert.equal(await page.evaluate(() => window.saves), 1);
    assert.deepEqual(await storedDoc(page), beforeDoc);
    assert.deepEqual(errors, []);
    await page.evaluate(() => document.getElementById('testButtons').remove());
  });
});

describe('menu button on narrow screens', () => {
  let app;
  before(async () => { app = await openWithModules({ options: { viewport: { width: 900, height: 700 } } }); });
  after(() => app.close());

  test('opens the drawer and choosing an entry closes it', async () => {
    const page = app.page;
    const sidebarLeft = async () => (await page.locator('#sidebar').boundingBox()).x;
    assert.equal(await page.isVisible('#menuBtn'), true);
    assert.ok(await sidebarLeft() < 0, 'drawer starts off screen');
    await page.click('#menuBtn');
    assert.equal(await page.evaluate(() => document.getElementById('sidebar').classList.contains('show')), true);
    await page.waitForFunction(() => document.getElementById('sidebar').getBoundingClientRect().x >= 0);
    await page.click('#nav [data-view="reports"]');
    assert.equal(await page.evaluate(() => document.getElementById('sidebar').classList.contains('show')), false);
    await page.setViewportSize({ width: 1366, height: 768 });
    assert.equal(await page.isVisible('#menuBtn'), false);
  });
});
