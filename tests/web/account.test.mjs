// Account access against a faked endpoint: requests, answers, notices, the session and its re-entry.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { ORIGINS, KEYS, chooseStart, openApp, storedKey, waitForStart } from './lib/app.mjs';
import { ANSWERS, fakeAccountServer } from './lib/account.mjs';
import { PAGE_WAYS, startAccountServer } from '../server/account-server.mjs';

const API_URL = 'https://tovrasoft.example/api.php';
const DEVICE = /^DEV-[0-9A-Z]{8}$/;
const CHECKING = { bn: 'অ্যাকাউন্ট যাচাই হচ্ছে...', en: 'Checking account...' };
const REGISTERING = { bn: 'রেজিস্টার করা হচ্ছে...', en: 'Registering...' };
const LOGIN_OFFLINE = 'লগইনের জন্য ইন্টারনেট সংযোগ প্রয়োজন। একবার লগইন হলে এই ডিভাইসে সেশন থাকবে।';
const WRONG_OFFLINE = { bn: 'পাসওয়ার্ড ভুল (অফলাইন যাচাই)', en: 'Wrong password (checked offline)' };
const LOADING = 'ডেটা লোড হচ্ছে...';

const notice = (page) => page.textContent('#authNotice');
const session = async (page) => JSON.parse(await storedKey(page, KEYS.auth));
const shellShown = (page) => page.evaluate(() => [
  document.getElementById('loginPage').classList.contains('hidden'),
  document.getElementById('appShell').classList.contains('hidden')
]);

// Submits and waits until the answer has been handled (the notice has left its "sent" text, or the
// login page has gone: to the application, or to the first start's question).
async function submit(page, button, sentText) {
  await page.click(button);
  await page.waitForFunction((t) => document.getElementById('authNotice').textContent !== t ||
    document.getElementById('loginPage').classList.contains('hidden'), sentText);
}

async function logIn(page, phone, password) {
  await page.fill('#loginPhone', phone);
  await page.fill('#loginPass', password);
  await page.click('#loginBtn');
}

const noticeIs = (page, text) => page.waitForFunction((t) => document.getElementById('authNotice').textContent === t, text);

async function withApp(site, fn) {
  const profile = await newProfile();
  try {
    const context = await launch(profile);
    try {
      const account = await fakeAccountServer(context);
      const page = await openApp(context, site.url);
      await fn({ context, account, page, profile });
    } finally {
      await context.close();
    }
  } finally {
    await removeProfile(profile);
  }
}

for (const origin of ORIGINS) {
  describe(`account access, page from ${origin.name}`, () => {
    let site;
    before(async () => { site = await origin.start(); });
    after(() => site.close());

    test('login: the request sent, every kind of answer, then entering with a session record', async () => {
      await withApp(site, async ({ account, page }) => {
        const cases = [
          ['no network', ANSWERS.networkDown, LOGIN_OFFLINE],
          // Any answer decides: only no answer at all lets the device's verifier stand in.
          ['HTTP 401 with a message', ANSWERS.status(401, { ok: false, message: 'Wrong password' }), 'Wrong password'],
          ['HTTP 500', ANSWERS.status(500, { ok: true, user: 1 }), 'লগইন হয়নি'],
          ['a body that is not JSON', ANSWERS.text('<html>busy</html>'), 'লগইন হয়নি'],
          ['a JSON body that is not an object', ANSWERS.json(null), 'লগইন হয়নি'],
          ['refusal without a message', ANSWERS.json({ ok: false }), 'লগইন হয়নি'],
          ['refusal with an empty message', ANSWERS.json({ ok: 0, message: '' }), 'লগইন হয়নি'],
          ['refusal with a message', ANSWERS.json({ ok: false, message: 'ভুল পাসওয়ার্ড <b>!</b>', offline: true }), 'ভুল পাসওয়ার্ড <b>!</b>'],
          ['refusal with ok null', ANSWERS.json({ ok: null, message: 'Account blocked' }), 'Account blocked']
        ];
        await page.fill('#loginPhone', '  01711-000000 ');
        await page.fill('#loginPass', ' secret 1 ');
        for (const [name, answer, expected] of cases) {
          account.next(answer);
          await submit(page, '#loginBtn', CHECKING.bn);
          assert.equal(await notice(page), expected, name);
          assert.deepEqual(await shellShown(page), [false, true], name);
          assert.equal(await page.inputValue('#loginPass'), ' secret 1 ', name);
        }
        assert.equal(await page.evaluate(() => document.querySelectorAll('#authNotice *').length), 0);
        assert.equal(await storedKey(page, KEYS.auth), null);

        const device = await storedKey(page, KEYS.device);
        assert.match(device, DEVICE);
        assert.equal(account.requests.length, cases.length);
        for (const request of account.requests) {
          assert.equal(request.url, API_URL);
          assert.equal(request.method, 'POST');
          assert.equal(request.headers['content-type'], 'application/json');
          assert.equal(request.body, JSON.stringify({ action: 'login', phone: '01711-000000', password: ' secret 1 ', device_id: device }));
        }

        const user = { id: 7, name: 'ল্যান্ডলর্ড', roles: ['owner'] };
        account.next(ANSWERS.json({ ok: 'yes', user, token: 'ignored' }));
        const before = Date.now();
        await submit(page, '#loginBtn', CHECKING.bn);
        // A device without data asks how to begin before the application shows.
        assert.deepEqual(await shellShown(page), [true, true]);
        assert.equal(await page.isVisible('#startChoice'), true);
        await chooseStart(page, 'empty');
        assert.deepEqual(await shellShown(page), [true, false]);
        const record = await session(page);
        assert.deepEqual(Object.keys(record), ['user', 'deviceId', 'offline', 'last']);
        assert.deepEqual({ ...record, last: null }, { user, deviceId: device, offline: false, last: null });
        assert.match(record.last, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
        assert.ok(Date.parse(record.last) >= before - 1000 && Date.parse(record.last) <= Date.now());
        assert.equal(await page.evaluate(() => document.querySelectorAll('#nav .navbtn.active').length), 1);
      });
    });

    test('register: a short password or different passwords send nothing; answers; success returns to the login form', async () => {
      await withApp(site, async ({ account, page }) => {
        await page.click('#showRegister');
        assert.deepEqual(await page.evaluate(() => ['loginForm', 'registerForm', 'showLogin', 'showRegister']
          .map((id) => document.getElementById(id).className)), ['hidden', '', 'ghost', 'primary']);
        await page.fill('#regName', '   ');
        await page.fill('#regPhone', '01811');
        await page.fill('#regPass', 'abcd');
        await page.fill('#regConfirm', 'abcd');
        await page.click('#regBtn');
        assert.equal(await notice(page), 'যেকোনো নতুন ব্যবহারকারী রেজিস্টার করে লগইন করতে পারবেন।');

        await page.fill('#regName', ' রহিম ');
        await page.click('#regBtn');
        assert.equal(await notice(page), 'পাসওয়ার্ড কমপক্ষে ৮ অক্ষরের হবে।');
        await page.fill('#regPass', 'abcd1234');
        await page.fill('#regConfirm', 'abce1234');
        await page.click('#regBtn');
        assert.equal(await notice(page), 'পাসওয়ার্ড দুটি মেলেনি।');
        await page.click('.login-lang [data-lang="en"]');
        await page.click('#regBtn');
        assert.equal(await notice(page), 'Passwords do not match.');
        await page.fill('#regPass', 'abcdefg');
        await page.fill('#regConfirm', 'abcdefg');
        await page.click('#regBtn');
        assert.equal(await notice(page), 'The password needs at least 8 characters.');
        assert.equal(account.requests.length, 0);

        await page.fill('#regPass', 'abcd1234');
        await page.fill('#regConfirm', 'abcd1234');
        const cases = [
          [ANSWERS.networkDown, 'Internet is required to register.'],
          [ANSWERS.json({ ok: false }), 'Registration failed'],
          [ANSWERS.json({ ok: false, message: 'এই নম্বরে আগেই অ্যাকাউন্ট আছে' }), 'এই নম্বরে আগেই অ্যাকাউন্ট আছে']
        ];
        for (const [answer, expected] of cases) {
          account.next(answer);
          await submit(page, '#regBtn', REGISTERING.en);
          assert.equal(await notice(page), expected);
        }
        const device = await storedKey(page, KEYS.device);
        assert.equal(account.requests[0].body,
          JSON.stringify({ action: 'register', name: 'রহিম', phone: '01811', password: 'abcd1234', device_id: device }));

        await page.evaluate(() => { document.getElementById('loginPass').value = 'left over'; });
        account.next(ANSWERS.json({ ok: true, user: { id: 1 } }));
        await submit(page, '#regBtn', REGISTERING.en);
        assert.equal(await notice(page), 'Registration complete. Now login with your password.');
        assert.equal(await page.inputValue('#loginPhone'), '01811');
        assert.equal(await page.inputValue('#loginPass'), '');
        assert.deepEqual(await page.evaluate(() => ['loginForm', 'registerForm', 'showLogin', 'showRegister']
          .map((id) => document.getElementById(id).className)), ['', 'hidden', 'primary', 'ghost']);
        assert.deepEqual(await shellShown(page), [false, true]);
        assert.equal(await storedKey(page, KEYS.auth), null);
      });
    });

    test('re-entry without network, logout, and a device identifier that never changes', async () => {
      const profile = await newProfile();
      try {
        let context = await launch(profile);
        const account = await fakeAccountServer(context);
        let page = await openApp(context, site.url);
        const user = { id: 42 };
        account.next(ANSWERS.json({ ok: true, user }));
        await page.fill('#loginPhone', '017');
        await page.fill('#loginPass', 'pw');
        await submit(page, '#loginBtn', CHECKING.bn);
        await chooseStart(page, 'empty');
        const device = (await session(page)).deviceId;
        // The page comes back offline from the worker's cache: wait until the worker has filled it.
        if (site.url.startsWith('http')) await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        await context.close();

        context = await launch(profile, { offline: true });
        await context.route('**/api.php', () => assert.fail('re-entry must not ask the server'));
        const started = Date.now();
        page = await openApp(context, site.url);
        assert.deepEqual(await shellShown(page), [true, false]);
        const record = await session(page);
        assert.deepEqual({ ...record, last: null }, { user, deviceId: device, offline: true, last: null });
        assert.ok(Date.parse(record.last) >= started);

        await page.click('#logoutBtn');
        assert.deepEqual(await shellShown(page), [false, true]);
        assert.equal(await storedKey(page, KEYS.auth), null);
        assert.equal(await storedKey(page, KEYS.device), device);
        await context.close();

        context = await launch(profile);
        const again = await fakeAccountServer(context);
        page = await openApp(context, site.url);
        assert.deepEqual(await shellShown(page), [false, true]);
        await page.fill('#loginPhone', '017');
        await page.fill('#loginPass', 'pw');
        await submit(page, '#loginBtn', CHECKING.bn);
        assert.equal(JSON.parse(again.requests[0].body).device_id, device);
        await context.close();
      } finally {
        await removeProfile(profile);
      }
    });
  });
}

describe('session records and the login page', () => {
  let site;
  before(async () => { site = await ORIGINS[0].start(); });
  after(() => site.close());

  test('a record that does not parse, or has no usable user, keeps the login page', async () => {
    const records = ['{not json', 'null', '5', JSON.stringify({ deviceId: 'DEV-AAAAAAAA' }),
      JSON.stringify({ user: 0 }), JSON.stringify({ user: '' }), JSON.stringify({ user: false })];
    const profile = await newProfile();
    try {
      const context = await launch(profile);
      const page = await openApp(context, site.url);
      for (const text of records) {
        await page.evaluate(([k, v]) => localStorage.setItem(k, v), [KEYS.auth, text]);
        await page.reload();
        await waitForStart(page);
        assert.deepEqual(await shellShown(page), [false, true], text);
      }
      await context.close();
    } finally {
      await removeProfile(profile);
    }
  });

  test('the kept verifier stands in only when no answer comes, never after an answer that is no success', async () => {
    await withApp(site, async ({ account, page }) => {
      const user = { id: 'a1b2', name: 'রহিমা', phone: '01711223344' };
      account.next(ANSWERS.json({ ok: true, user }));
      await page.fill('#loginPhone', '01711223344');
      await page.fill('#loginPass', 'bari-bhara 5');
      await page.click('#loginBtn');
      await page.waitForSelector('#startChoice:not(.hidden)');
      await chooseStart(page, 'empty');
      await page.click('#logoutBtn');
      const answers = [
        ['HTTP 500 from the server', ANSWERS.status(500, { ok: false, message: 'Server fault' }), 'Server fault'],
        ['HTTP 502 from a proxy', (route) => route.fulfill({ status: 502, headers: { 'Access-Control-Allow-Origin': '*' },
          contentType: 'text/html', body: '<h1>502</h1>' }), 'লগইন হয়নি'],
        ['a page that is no JSON', ANSWERS.text('<html>maintenance</html>'), 'লগইন হয়নি']
      ];
      for (const [name, answer, expected] of answers) {
        account.next(answer);
        await page.fill('#loginPhone', '01711223344');
        await page.fill('#loginPass', 'bari-bhara 5');
        await submit(page, '#loginBtn', CHECKING.bn);
        assert.equal(await notice(page), expected, name);
        assert.deepEqual(await shellShown(page), [false, true], name);
      }
      account.next(ANSWERS.networkDown);
      await page.click('#loginBtn');
      await page.waitForSelector('#appShell:not(.hidden)');
      assert.equal((await session(page)).offline, true);
    });
  });

  test('switching the language while a request is under way shows the default notice until the answer', async () => {
    await withApp(site, async ({ account, page }) => {
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      account.next(async (route) => { await held; return ANSWERS.json({ ok: false, message: 'late answer' })(route); });
      await page.fill('#loginPhone', '017');
      await page.fill('#loginPass', 'pw');
      await page.click('#loginBtn');
      await page.waitForFunction((t) => document.getElementById('authNotice').textContent === t, CHECKING.bn);
      await page.click('.login-lang [data-lang="en"]');
      assert.equal(await notice(page), 'Any new user can register and login.');
      release();
      await page.waitForFunction(() => document.getElementById('authNotice').textContent === 'late answer');
    });
  });

  test('download links, footer and the install button', async () => {
    await withApp(site, async ({ page }) => {
      const links = await page.evaluate(() => ['desktopDownloadLogin', 'desktopInstallerTop'].map((id) => {
        const a = document.getElementById(id);
        return [a.getAttribute('href'), a.hasAttribute('download')];
      }));
      const download = 'https://tovrasoft.example/downloads/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe';
      assert.deepEqual(links, [[download, false], [download, true]]);
      assert.equal(await page.textContent('#siteFoot'), 'TovraSoft • tovrasoft.example');

      const button = page.locator('#pwaInstallBtn');
      assert.equal(await button.isVisible(), false);
      await button.evaluate((b) => b.click());
      const offered = await page.evaluate(() => {
        window.prompts = 0;
        const offer = new Event('beforeinstallprompt', { cancelable: true });
        offer.prompt = () => { window.prompts++; return Promise.resolve(); };
        offer.userChoice = Promise.resolve({ outcome: 'accepted' });
        window.dispatchEvent(offer);
        return offer.defaultPrevented;
      });
      assert.equal(offered, true);
      assert.equal(await button.isVisible(), true);
      await button.click();
      await button.click();
      assert.equal(await page.evaluate(() => window.prompts), 1);
      assert.equal(await button.isVisible(), true);
    });
  });
});

async function registerAccount(server, account) {
  const response = await fetch(server.url + '/api.php', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ action: 'register', ...account, device_id: 'DEV-TEST0000' })
  });
  assert.deepEqual(await response.json(), { ok: true });
}

for (const way of PAGE_WAYS) {
  test(`logging in again after logout while the account server is stopped, page ${way.name}`, async () => {
    const server = await startAccountServer();
    const site = await way.open(server);
    const profile = await newProfile();
    const context = await launch(profile, { serviceWorkers: 'block' });
    try {
      const password = 'bari-bhara 5';
      await registerAccount(server, { name: 'Rahima Khatun', phone: '01711223344', password });
      await registerAccount(server, { name: 'Karim', phone: '01811223344', password });
      const page = await openApp(context, site.url);
      await logIn(page, '01711223344', password);
      await page.waitForSelector('#startChoice:not(.hidden)');
      await chooseStart(page, 'empty');
      const online = await session(page);
      assert.equal(online.offline, false);
      const verifiers = JSON.parse(await storedKey(page, KEYS.offlineLogin));
      assert.deepEqual(Object.keys(verifiers), ['01711223344']);
      const verifier = verifiers['01711223344'];
      assert.deepEqual([verifier.user, verifier.iterations, Buffer.from(verifier.salt, 'base64').length], [online.user, 600000, 16]);

      await page.click('#logoutBtn');
      assert.equal(await server.stop(), 0);
      const cases = [
        ['wrong password', 'bn', '01711223344', 'bari-bhara', WRONG_OFFLINE.bn],
        ['wrong password, in English', 'en', '01711223344', 'Bari-bhara 5', WRONG_OFFLINE.en],
        ['an account that never logged in here', 'en', '01811223344', password, 'Internet is required to login. After login, the session remains on this device.']
      ];
      for (const [name, lang, phone, typed, expected] of cases) {
        await page.click(`.login-lang [data-lang="${lang}"]`);
        await logIn(page, phone, typed);
        await noticeIs(page, expected);
        assert.deepEqual(await shellShown(page), [false, true], name);
        assert.equal(await storedKey(page, KEYS.auth), null, name);
      }

      await logIn(page, '+880 ১৭১১-২২৩৩৪৪', password);
      await page.waitForSelector('#appShell:not(.hidden)');
      // A logout forgot the server's session token: an offline login has none (sync asks to log in online).
      const { session: token, ...withoutToken } = online;
      assert.match(token, /^[A-Za-z0-9_-]{43}$/);
      assert.deepEqual({ ...(await session(page)), last: null }, { ...withoutToken, offline: true, last: null });
      const [stored, shown] = await page.evaluate(() => [JSON.stringify({ ...localStorage }), document.body.innerText]);
      assert.ok(!stored.includes(password) && !shown.includes(password) && !shown.includes(verifier.hash));
      await page.screenshot({ path: join(tmpdir(), `tovra-offline-login-${way.name.split(' ').pop()}.png`) });
    } finally {
      await context.close();
      await removeProfile(profile);
      await site.close();
      await server.close();
    }
  });
}

// Another window of the profile keeps a write on the stored document open, so this window's
// start-up cannot read it until the test lets go: the login is pressed while the data loads.
function holdStoredDocument(name) {
  return new Promise((held) => {
    const open = indexedDB.open(name);
    open.onsuccess = () => {
      const store = open.result.transaction('app', 'readwrite').objectStore('app');
      let holding = true;
      window.letGo = () => { holding = false; };
      const keepBusy = () => { if (holding) store.count().onsuccess = keepBusy; };
      keepBusy();
      held();
    };
  });
}

test('the login form works while start-up is still loading the data; a login then waits for it', async () => {
  const site = await ORIGINS[0].start();
  await withApp(site, async ({ context, account, page: other }) => {
    await other.evaluate(holdStoredDocument, 'tovra_house_rent_local_db_v1');
    const page = await context.newPage();
    await page.goto(site.url);
    await page.evaluate(() => { window.notReloaded = true; });
    const user = { id: 1, name: 'রহিমা', phone: '01711223344' };
    account.next(ANSWERS.json({ ok: true, user }));
    await logIn(page, '01711223344', 'pw12');
    await noticeIs(page, LOADING);
    assert.deepEqual(await shellShown(page), [false, true]);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#nav .navbtn').length), 0);

    await other.evaluate(() => window.letGo());
    // The device has no data yet: once loaded, the login goes on to the first start's question.
    await page.waitForSelector('#startChoice:not(.hidden)');
    await chooseStart(page, 'empty');
    await waitForStart(page);
    assert.equal(await page.evaluate(() => window.notReloaded), true);
    assert.deepEqual({ ...(await session(page)), deviceId: null, last: null }, { user, deviceId: null, offline: false, last: null });
    assert.equal(account.requests.length, 1);
  });
});

test('the login keeps the server\'s session token, a start keeps it, and Settings changes the password as the server answers', async () => {
  const site = await ORIGINS[1].start();
  try {
    await withApp(site, async ({ account, page }) => {
      const user = { id: 'ACC0123456789abcdef0123456789ab', name: 'রহিমা', phone: '01711223344' };
      account.next(ANSWERS.json({ ok: true, user, session: 'TOKEN-1' }));
      await logIn(page, '01711223344', 'old password');
      await page.waitForSelector('#startChoice:not(.hidden)');
      await chooseStart(page, 'empty');
      assert.equal((await session(page)).session, 'TOKEN-1');
      await page.reload();
      await waitForStart(page);
      assert.equal((await session(page)).session, 'TOKEN-1', 'a start with the kept login keeps the token');

      await page.click('#nav [data-view="settings"]');
      const change = async (current, next, confirm) => {
        await page.fill('#pwCurrent', current);
        await page.fill('#pwNew', next);
        await page.fill('#pwConfirm', confirm);
        const asked = account.requests.length;
        await page.click('#changePassword');
        await page.waitForFunction(() => !/বদলানো হচ্ছে/.test(document.getElementById('passwordNotice').textContent));
        return account.requests.length - asked;
      };
      const text = () => page.textContent('#passwordNotice');
      assert.equal(await change('old password', 'short', 'short'), 0);
      assert.equal(await text(), 'পাসওয়ার্ড কমপক্ষে ৮ অক্ষরের হবে।');
      assert.equal(await change('old password', 'new password', 'other password'), 0);
      assert.equal(await text(), 'পাসওয়ার্ড দুটি মেলেনি।');

      const cases = [
        [ANSWERS.networkDown, 'পাসওয়ার্ড বদলাতে ইন্টারনেট সংযোগ প্রয়োজন; এখন সার্ভারে পৌঁছানো যাচ্ছে না। কিছুই বদলায়নি।'],
        [ANSWERS.status(401, { ok: false, message: 'মোবাইল নম্বর বা পাসওয়ার্ড ভুল / Wrong phone or password' }), 'মোবাইল নম্বর বা পাসওয়ার্ড ভুল / Wrong phone or password'],
        [ANSWERS.json({ ok: false }), 'পাসওয়ার্ড বদলানো যায়নি।']
      ];
      for (const [answer, expected] of cases) {
        account.next(answer);
        assert.equal(await change('old password', 'new password', 'new password'), 1);
        assert.equal(await text(), expected);
        assert.equal((await session(page)).session, 'TOKEN-1');
      }
      account.next(ANSWERS.json({ ok: true, session: 'TOKEN-2' }));
      await change('old password', 'new password', 'new password');
      assert.equal(await text(), 'পাসওয়ার্ড বদলানো হয়েছে। অন্য ডিভাইসগুলোতে নতুন পাসওয়ার্ড দিয়ে আবার লগইন করতে হবে।');
      assert.equal((await session(page)).session, 'TOKEN-2');
      const sent = account.requests.slice(-4).map((request) => JSON.parse(request.body));
      const device = await storedKey(page, KEYS.device);
      for (const body of sent) {
        assert.deepEqual(body, { action: 'change_password', phone: '01711223344', password: 'old password', new_password: 'new password', device_id: device });
      }
      // The password kept for offline logins is the new one.
      await page.click('#logoutBtn');
      account.next(ANSWERS.networkDown);
      await logIn(page, '01711223344', 'new password');
      await page.waitForSelector('#appShell:not(.hidden)');
      await page.click('#logoutBtn');
      await logIn(page, '01711223344', 'old password');
      await noticeIs(page, WRONG_OFFLINE.bn);
    });
  } finally {
    await site.close();
  }
});

test('the login page works on its own small script; the application loads at the first touch, at once with a kept session, and a login says when it cannot load', async () => {
  const site = await ORIGINS[1].start();
  const profile = await newProfile();
  const elsewhere = await newProfile();
  const contexts = [];
  try {
    const context = await launch(profile);
    contexts.push(context);
    const account = await fakeAccountServer(context);
    const page = await context.newPage();
    const scripts = [];
    page.on('request', (request) => { if (request.url().endsWith('.js')) scripts.push(new URL(request.url()).pathname); });
    // The page's own two scripts may be asked for in either order; the application's comes after both.
    const asked = (paths) => [...paths.slice(0, 2).sort(), ...paths.slice(2)];
    await page.goto(site.url, { waitUntil: 'load' });
    // Clicks given by the page itself come with no touch: the login script alone answers them.
    await page.evaluate(() => document.querySelector('#loginPage [data-lang="en"]').click());
    await page.evaluate(() => document.getElementById('showRegister').click());
    assert.equal(await page.textContent('#authTitle'), 'Account Login');
    assert.equal(await page.isVisible('#registerForm'), true);
    assert.deepEqual(asked(scripts), ['/config.js', '/login.js']);
    assert.equal(await page.evaluate(() => 'tovraApplication' in window), false);

    await page.click('#showLogin');
    await page.waitForFunction(() => document.querySelectorAll('#nav .navbtn').length === 14);
    assert.deepEqual(asked(scripts), ['/config.js', '/login.js', '/app.js']);
    assert.equal(await notice(page), 'Any new user can register and login.', 'the application keeps the language chosen before it');
    account.next(ANSWERS.json({ ok: true, user: { id: 'a1', name: 'রহিমা', phone: '01711223344' } }));
    await logIn(page, '01711223344', 'bari-bhara 5');
    await page.waitForSelector('#startChoice:not(.hidden)');
    await chooseStart(page, 'empty');

    // A kept session needs the application at once.
    scripts.length = 0;
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('#appShell:not(.hidden)');
    assert.deepEqual(asked(scripts.filter((path) => path !== '/sw.js')), ['/config.js', '/login.js', '/app.js']);
    await context.close();
    contexts.length = 0;

    // Without its script the application cannot come, and the login says so instead of waiting.
    const blocked = await launch(elsewhere, { serviceWorkers: 'block' });
    contexts.push(blocked);
    await blocked.route('**/app.js', (route) => route.abort('internetdisconnected'));
    const answering = await fakeAccountServer(blocked);
    answering.next(ANSWERS.json({ ok: true, user: { id: 'a1', name: 'রহিমা', phone: '01711223344' } }));
    const alone = await blocked.newPage();
    await alone.goto(site.url);
    await logIn(alone, '01711223344', 'bari-bhara 5');
    await noticeIs(alone, 'অ্যাপ লোড হয়নি। পেজটি আবার লোড করুন।');
    assert.equal(await alone.evaluate(() => document.getElementById('authNotice').classList.contains('noticeError')), true);
  } finally {
    for (const open of contexts) await open.close();
    await removeProfile(profile);
    await removeProfile(elsewhere);
    await site.close();
  }
});
