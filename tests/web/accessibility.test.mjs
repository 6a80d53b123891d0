// Usable by everyone: axe-core finds nothing serious on any view, window or the login page in both
// themes, both languages, on a desktop and on a phone; no text under 12px; on a phone every control
// is reachable without sideways scrolling. Windows and the menu drawer work by keyboard, and the
// window's title names the view.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openOnDocument } from './lib/fixture.mjs';
import { KEYS, waitForStart } from './lib/app.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const AXE = join(ROOT, 'node_modules/axe-core/axe.min.js');
const SWEEP = join(ROOT, 'tests/web/lib/a11y-sweep.js');

const DESKTOP = { width: 1366, height: 768 };
const PHONE = { width: 390, height: 844 };

// Puts the page in a theme and language through its own buttons.
async function wear(page, theme, lang) {
  await page.evaluate(([t, l]) => {
    if (document.body.classList.contains('light') !== (t === 'light')) document.getElementById('themeBtn').click();
    const button = Array.from(document.querySelectorAll(`[data-lang="${l}"]`)).find((b) => b.offsetParent !== null) ||
      document.querySelector(`[data-lang="${l}"]`);
    button.click();
  }, [theme, lang]);
}

async function addCheckers(page) {
  await page.addScriptTag({ path: AXE });
  await page.addScriptTag({ path: SWEEP });
}

const ROUNDS = [DESKTOP, PHONE].flatMap((size) => ['dark', 'light'].flatMap((theme) => ['bn', 'en'].map((lang) => ({ size, theme, lang }))));

describe('accessibility of every view and window', () => {
  let app;
  before(async () => {
    app = await openOnDocument();
    await addCheckers(app.page);
  });
  after(() => app.close());

  test('axe-core finds nothing serious, no text is under 12px and a phone needs no sideways scrolling', async () => {
    const { page } = app;
    const found = [];
    const windows = new Set();
    for (const { size, theme, lang } of ROUNDS) {
      await page.setViewportSize(size);
      await wear(page, theme, lang);
      // A new width starts transitions (the drawer hides itself after its slide): the sweep reads the page once they end.
      await page.evaluate(() => Promise.all(document.getAnimations().map((animation) => animation.finished)));
      const round = await page.evaluate(([label, phone]) => window.a11ySweep(label, phone), [`${size.width} ${theme} ${lang}`, size === PHONE]);
      found.push(...round.found);
      round.windows.forEach((w) => windows.add(w));
    }
    // The sweep reached the forms and the detail windows, not only the views.
    for (const opener of ['data-add=tenant', 'data-add=payment', 'data-viewtenant', 'data-viewlease', 'data-receipt', 'data-image']) {
      assert.ok(windows.has(opener), `${opener} was checked`);
    }
    assert.deepEqual(found, []);

    // The login page, after logging out.
    await page.click('#logoutBtn');
    for (const { size, theme, lang } of ROUNDS) {
      await page.setViewportSize(size);
      await wear(page, theme, lang);
      found.push(...await page.evaluate(([label, phone]) => window.a11yCheck(label, phone), [`login ${size.width} ${theme} ${lang}`, size === PHONE]));
    }
    assert.deepEqual(found, []);
    assert.deepEqual(app.errors, []);
  });
});

// Kept as artefacts of the run for people to look at: the main views, a form, the receipt and the
// login page at a phone's, a tablet's and a desktop's width in both themes.
const SHOTS = join(ROOT, 'build/screenshots');

describe('screenshots', () => {
  let app;
  before(async () => {
    app = await openOnDocument();
    await mkdir(SHOTS, { recursive: true });
  });
  after(() => app.close());

  test('each width and theme is photographed', async () => {
    const { page } = app;
    const shot = (name) => page.screenshot({ path: join(SHOTS, `${name}.png`) });
    for (const width of [390, 900, 1366]) {
      for (const theme of ['dark', 'light']) {
        await page.setViewportSize({ width, height: width === 390 ? 844 : 768 });
        for (const [lang, views] of [['bn', ['dashboard', 'tenants', 'payments']], ['en', ['leases', 'reports']]]) {
          await wear(page, theme, lang);
          for (const view of views) {
            await page.evaluate((v) => document.querySelector(`#nav [data-view="${v}"]`).click(), view);
            await shot(`${width}-${theme}-${view}-${lang}`);
          }
        }
        await page.evaluate(() => document.querySelector('#nav [data-view="leases"]').click());
        await page.click('[data-add="lease"]');
        await shot(`${width}-${theme}-form-en`);
        await page.keyboard.press('Escape');
        await page.evaluate(() => document.querySelector('#nav [data-view="payments"]').click());
        await page.click('[data-receipt] >> nth=0');
        await shot(`${width}-${theme}-receipt-en`);
        await page.keyboard.press('Escape');
        if (width < 900) {
          await page.click('#menuBtn');
          await page.waitForFunction(() => document.getElementById('sidebar').getBoundingClientRect().x >= 0);
          await shot(`${width}-${theme}-menu-en`);
          await page.keyboard.press('Escape');
        }
      }
    }
    await page.click('#logoutBtn');
    for (const width of [390, 900, 1366]) {
      for (const theme of ['dark', 'light']) {
        await page.setViewportSize({ width, height: width === 390 ? 844 : 768 });
        await wear(page, theme, 'bn');
        await shot(`${width}-${theme}-login-bn`);
      }
    }
    assert.deepEqual(app.errors, []);
  });
});

describe('keyboard, drawer and titles', () => {
  let app;
  before(async () => { app = await openOnDocument(); });
  after(() => app.close());

  const focused = (page) => page.evaluate(() => {
    const el = document.activeElement;
    return { id: el.id, add: el.dataset.add || null, inDialog: Boolean(el.closest('.modal')) };
  });

  test('a window takes the focus, keeps Tab inside, closes by Esc or a click beside it and gives the focus back', async () => {
    const { page } = app;
    await page.setViewportSize(DESKTOP);
    await page.click('#nav [data-view="units"]');
    await page.focus('[data-add="unit"]');
    await page.keyboard.press('Enter');
    assert.deepEqual(await page.evaluate(() => {
      const dialog = document.querySelector('#modalRoot .modal');
      return [dialog.getAttribute('role'), dialog.getAttribute('aria-modal'),
        document.getElementById(dialog.getAttribute('aria-labelledby')).textContent, document.getElementById('appShell').inert];
    }), ['dialog', 'true', 'নতুন ইউনিট', true]);
    assert.equal((await focused(page)).inDialog, true);
    const stops = await page.evaluate(() => document.querySelectorAll('.modal button, .modal input, .modal select, .modal textarea').length);
    for (let i = 0; i < stops + 2; i++) {
      await page.keyboard.press(i % 3 === 2 ? 'Shift+Tab' : 'Tab');
      assert.equal((await focused(page)).inDialog, true, `Tab ${i} stays in the window`);
    }
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('modalRoot').innerHTML), '');
    assert.equal(await page.evaluate(() => document.getElementById('appShell').inert), false);
    assert.equal((await focused(page)).add, 'unit');

    // A press that starts inside the window and ends beside it keeps it; a click beside it closes it.
    await page.click('[data-add="unit"]');
    const title = await page.locator('.modalHead h3').boundingBox();
    await page.mouse.move(title.x + 5, title.y + 5);
    await page.mouse.down();
    await page.mouse.move(3, 3);
    await page.mouse.up();
    assert.equal(await page.locator('#modalRoot .modal').count(), 1);
    await page.mouse.click(3, 3);
    assert.equal(await page.locator('#modalRoot .modal').count(), 0);

    // After a save the list is drawn anew, and the focus goes to the new Add button.
    await page.click('[data-add="unit"]');
    await page.fill('#uUnit', 'Z-9');
    await page.click('#saveUnit');
    await page.waitForFunction(() => !document.querySelector('#modalRoot .modal'));
    assert.deepEqual(await focused(page), { id: '', add: 'unit', inDialog: false });
    assert.deepEqual(app.errors, []);
  });

  test('on a phone the drawer closes by its button, the backdrop and Esc, and the frame stays compact', async () => {
    const { page } = app;
    await page.setViewportSize(PHONE);
    const drawer = () => page.evaluate(() => ({
      open: document.getElementById('sidebar').classList.contains('show'),
      expanded: document.getElementById('menuBtn').getAttribute('aria-expanded'),
      focus: document.activeElement.id
    }));
    const closedDrawerHidden = () => page.waitForFunction(() => getComputedStyle(document.getElementById('sidebar')).visibility === 'hidden');
    await closedDrawerHidden();
    const frameHeight = await page.evaluate(() => document.querySelector('.windowbar').offsetHeight + document.querySelector('.topbar').offsetHeight);
    assert.ok(frameHeight <= 844 / 5, `window bar and header take ${frameHeight}px`);
    for (const close of [() => page.keyboard.press('Escape'), () => page.click('#menuClose'), () => page.mouse.click(370, 500)]) {
      await page.click('#menuBtn');
      assert.deepEqual(await drawer(), { open: true, expanded: 'true', focus: 'menuClose' });
      await close();
      assert.deepEqual(await drawer(), { open: false, expanded: 'false', focus: 'menuBtn' });
      await closedDrawerHidden();
    }
    assert.deepEqual(app.errors, []);
  });

  test('the window title and the announcement name the view in the page language; zoom is allowed', async () => {
    const { page } = app;
    await page.setViewportSize(DESKTOP);
    const cases = [
      ['bn', 'dashboard', 'বাড়ি ভাড়া — ড্যাশবোর্ড', 'ড্যাশবোর্ড'],
      ['en', 'tenants', 'House Rent — Tenants & ID', 'Tenants & ID'],
      ['bn', 'payments', 'বাড়ি ভাড়া — ভাড়া আদায় ও রসিদ', 'ভাড়া আদায় ও রসিদ']
    ];
    for (const [lang, view, title, announced] of cases) {
      await wear(page, 'dark', lang);
      await page.click(`#nav [data-view="${view}"]`);
      assert.deepEqual(await page.evaluate(() => [document.title, document.getElementById('windowTitle').textContent,
        document.documentElement.lang, document.getElementById('viewAnnounce').textContent,
        Array.from(document.querySelectorAll('#nav [aria-current="page"]')).map((b) => b.dataset.view)]),
      [title, title, lang, announced, [view]]);
    }
    const viewport = await page.getAttribute('meta[name="viewport"]', 'content');
    assert.doesNotMatch(viewport, /maximum-scale|user-scalable/);
    await page.click('#logoutBtn');
    assert.equal(await page.title(), 'Tovra House Rent Management');
    assert.deepEqual(app.errors, []);
  });

  test('a refusal on the login page looks like an error, unlike the information notice', async () => {
    const { page } = app;
    const look = () => page.$eval('#authNotice', (el) => [getComputedStyle(el).color, getComputedStyle(el).backgroundColor]);
    const info = await look();
    await page.click('#showRegister');
    await page.fill('#regName', 'Rahim');
    await page.fill('#regPhone', '01711000000');
    await page.fill('#regPass', 'abcd1234');
    await page.fill('#regConfirm', 'abcd2345');
    await page.click('#regBtn');
    assert.equal(await page.textContent('#authNotice'), 'পাসওয়ার্ড দুটি মেলেনি।');
    const error = await look();
    assert.notEqual(error[0], info[0]);
    assert.notEqual(error[1], info[1]);
    await page.click('.login-lang [data-lang="en"]');
    assert.deepEqual(await look(), info);
    assert.deepEqual(app.errors, []);
  });
});
