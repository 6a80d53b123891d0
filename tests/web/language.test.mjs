// Language switch, theme and header clock.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newProfile, removeProfile } from './lib/chromium.mjs';
import { emptyDocument } from '../../webapp/src/logic/seed.js';
import { FILE_URL, ORIGINS, KEYS, keepSession, openApp, openWithModules, waitForStart } from './lib/app.mjs';

const TEXTS = [
  ['navTitle', 'মেইন মেনু', 'MAIN MENU'],
  ['logoutBtn', 'লগআউট', 'Logout'],
  ['authTitle', 'অ্যাকাউন্টে লগইন', 'Account Login'],
  ['authSub', 'নতুন ব্যবহারকারী রেজিস্টার করুন অথবা নিজের অ্যাকাউন্ট দিয়ে লগইন করুন', 'Register as a new user or login with your account'],
  ['heroTitle', 'বাড়ি ভাড়া ম্যানেজমেন্ট ডেস্কটপ অ্যাপ', 'House Rent Management Desktop App'],
  ['heroText', 'ভাড়াটিয়ার ছবি, পরিচয়পত্রের ফটোকপি, ফ্ল্যাট/ইউনিট, চুক্তি, মাসিক ভাড়া, ইউটিলিটি, বকেয়া, রসিদ ও হিসাব এক জায়গায়।', 'Tenant photo, ID copies, flats/units, agreements, monthly rent, utilities, dues, receipts and accounts in one place.'],
  ['privacyText', 'সার্ভারে শুধু রেজিস্টার ও লগইনের জন্য অ্যাকাউন্টের তথ্য থাকে। ভাড়াটিয়ার ছবি, পরিচয়পত্র, চুক্তি, ভাড়া ও অন্যান্য ব্যবসায়িক তথ্য এই ডিভাইসেই থাকে।', 'Only registration/login and account control data stay on the server. Tenant photos, IDs, agreements, rent and business data stay on this device.'],
  ['showLogin', 'লগইন', 'Login'],
  ['showRegister', 'রেজিস্টার', 'Register'],
  ['loginPhoneLabel', 'মোবাইল নম্বর', 'Phone number'],
  ['loginPassLabel', 'পাসওয়ার্ড', 'Password'],
  ['loginBtn', 'লগইন করুন', 'Login'],
  ['regNameLabel', 'নাম', 'Name'],
  ['regPhoneLabel', 'মোবাইল নম্বর', 'Phone number'],
  ['regPassLabel', 'পাসওয়ার্ড', 'Password'],
  ['regConfirmLabel', 'পাসওয়ার্ড নিশ্চিত করুন', 'Confirm password'],
  ['regBtn', 'রেজিস্টার করুন', 'Register'],
  ['authNotice', 'যেকোনো নতুন ব্যবহারকারী রেজিস্টার করে লগইন করতে পারবেন।', 'Any new user can register and login.'],
  ['desktopInstallerTop', '⬇ ডেস্কটপ উইন্ডোজ ইনস্টলার ফাইল', '⬇ Desktop Windows Installer File'],
  ['desktopDownloadLogin', '⬇ উইন্ডোজ ডেস্কটপ অ্যাপ', '⬇ Windows Desktop App'],
  ['startTitle', 'কীভাবে শুরু করবেন?', 'How would you like to start?'],
  ['startSub', 'এই ডিভাইসে এখনও কোনো তথ্য নেই। এই প্রশ্ন একবারই করা হবে।', 'There is no data on this device yet. This is asked only once.'],
  ['startEmptyLabel', 'নিজের তথ্য দিয়ে শুরু করুন', 'Start with my own data'],
  ['startEmptyNote', 'খালি খাতা: ইউনিট, ভাড়াটিয়া ও চুক্তি আপনি নিজে যোগ করবেন।', 'An empty book: you add your own units, tenants and agreements.'],
  ['startSampleLabel', 'নমুনা তথ্য দিয়ে ঘুরে দেখুন', 'Look around with sample data'],
  ['startSampleNote', 'বানানো ভাড়াটিয়া ও একটি নমুনা ভবন, নমুনা হিসেবে চিহ্নিত; পরে এক ধাপে মুছে ফেলা যাবে।', 'Invented tenants and a sample building, marked as sample data; one step removes them later.']
];

const DESCRIPTION = ['বাড়িওয়ালা ও ভবন ব্যবস্থাপকদের বাড়ি ভাড়ার খাতা: ইউনিট, ভাড়াটিয়া, চুক্তি, মাসিক ভাড়া ও রসিদ, বিল, বকেয়া ও হিসাব। ইন্টারনেট ছাড়াই চলে।', 'House rent books for landlords and building managers: units, tenants, agreements, monthly rent with receipts, bills, dues and accounts. Works without the internet.'];
const description = (page) => page.getAttribute('meta[name="description"]', 'content');
const pageTexts = (page) => page.evaluate((ids) => ids.map((id) => document.getElementById(id).textContent), TEXTS.map((t) => t[0]));
const activeLanguages = (page) => page.$$eval('[data-lang]', (els) => els.map((el) => `${el.dataset.lang}:${el.classList.contains('active')}`));
// Texts that stay as they are in both languages.
const fixedTexts = (page) => page.evaluate(() => ['.heroBadges', '.loginart .brand', '.windowbar > span', '#brandTitle', '#brandSub', '.sidefoot', '.footerline > span:last-child', '#pwaInstallBtn']
  .map((selector) => document.querySelector(selector).textContent));

for (const origin of ORIGINS) {
  describe(`language and theme, page from ${origin.name}`, () => {
    let site;
    before(async () => { site = await origin.start(); });
    after(() => site.close());

    test('English and the light theme survive a restart; without a stored theme the page starts dark', async () => {
      const profile = await newProfile();
      try {
        let context = await launch(profile);
        let page = await openApp(context, site.url);
        assert.deepEqual(await pageTexts(page), TEXTS.map((t) => t[1]));
        assert.equal(await description(page), DESCRIPTION[0]);
        assert.deepEqual(await activeLanguages(page), ['bn:true', 'en:false', 'bn:true', 'en:false', 'bn:true', 'en:false']);
        assert.equal(await page.evaluate(() => document.body.classList.contains('light')), false);
        const fixed = await fixedTexts(page);

        await page.click('.login-lang [data-lang="en"]');
        await page.evaluate(() => document.getElementById('themeBtn').click());
        assert.deepEqual(await pageTexts(page), TEXTS.map((t) => t[2]));
        assert.equal(await description(page), DESCRIPTION[1]);
        assert.deepEqual(await fixedTexts(page), fixed);
        assert.equal(await page.textContent('#themeBtn'), '☼');
        await context.close();

        context = await launch(profile);
        page = await openApp(context, site.url);
        assert.deepEqual(await pageTexts(page), TEXTS.map((t) => t[2]));
        assert.deepEqual(await activeLanguages(page), ['bn:false', 'en:true', 'bn:false', 'en:true', 'bn:false', 'en:true']);
        assert.equal(await page.evaluate(() => document.body.classList.contains('light')), true);
        assert.equal(await page.evaluate((k) => localStorage.getItem(k), KEYS.theme), 'light');
        assert.equal(await page.evaluate((k) => localStorage.getItem(k), KEYS.lang), 'en');

        await page.evaluate(() => document.getElementById('themeBtn').click());
        assert.equal(await page.evaluate((k) => localStorage.getItem(k), KEYS.theme), 'dark');
        await page.evaluate((k) => localStorage.removeItem(k), KEYS.theme);
        await page.reload();
        await waitForStart(page);
        assert.equal(await page.evaluate(() => document.body.classList.contains('light')), false);
        await context.close();
      } finally {
        await removeProfile(profile);
      }
    });
  });
}

describe('a stored language other than bn or en', () => {
  let app;
  before(async () => {
    app = await openWithModules({ beforeStart: (p) => p.addInitScript((k) => localStorage.setItem(k, 'fr'), KEYS.lang) });
  });
  after(() => app.close());

  test('gives English texts and formats with no language button marked', async () => {
    assert.deepEqual(await pageTexts(app.page), TEXTS.map((t) => t[2]));
    assert.deepEqual(await activeLanguages(app.page), ['bn:false', 'en:false', 'bn:false', 'en:false', 'bn:false', 'en:false']);
    assert.equal(await app.page.evaluate(async () => (await import('./src/logic/format.js')).money(1234567)), '৳ 12,34,567');
  });
});

describe('header clock', () => {
  let context;
  let profile;
  let page;
  const START = new Date('2026-09-30T23:30:00Z');
  before(async () => {
    profile = await newProfile();
    context = await launch(profile, { timezoneId: 'Asia/Dhaka' });
    await keepSession(context);
    // A device with data, so that the page opens on the application rather than the first start's question.
    await context.addInitScript(([key, text]) => { if (localStorage.getItem(key) === null) localStorage.setItem(key, text); },
      [KEYS.fallback, JSON.stringify(emptyDocument())]);
    page = await context.newPage();
    await page.clock.install({ time: START });
    await page.goto(FILE_URL);
    await waitForStart(page);
  });
  after(async () => { await context.close(); await removeProfile(profile); });

  test('empty until a second has passed, then local date and a 24-hour time in the language\'s format and digits', async () => {
    assert.equal(await page.textContent('#clock'), '');
    await page.clock.runFor(1000);
    const expected = (locale) => page.evaluate((l) => new Intl.DateTimeFormat(l, { dateStyle: 'medium', timeStyle: 'short', hourCycle: 'h23' }).format(new Date()), locale);
    assert.equal(await page.textContent('#clock'), await expected('bn-BD'));
    // A 24-hour clock in Bengali digits: no "AM" in a Bengali line.
    assert.match(await page.textContent('#clock'), /^১ অক্টো, ২০২৬, ০৫:৩০$/);
    await page.click('.topbar [data-lang="en"]');
    await page.clock.runFor(1000);
    assert.equal(await page.textContent('#clock'), await expected('en-GB'));
    assert.match(await page.textContent('#clock'), /^1 Oct 2026, 05:30$/);
  });
});
