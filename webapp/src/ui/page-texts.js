// The texts of the page's own HTML (the login page, the first start's question, the shell's frame)
// in both languages. The login page's script shows them before the application has loaded.
import { tr } from '../logic/language.js';

const LANGTEXTS = [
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

// What search engines and link previews say of the page.
const DESCRIPTION = ['বাড়িওয়ালা ও ভবন ব্যবস্থাপকদের বাড়ি ভাড়ার খাতা: ইউনিট, ভাড়াটিয়া, চুক্তি, মাসিক ভাড়া ও রসিদ, বিল, বকেয়া ও হিসাব। ইন্টারনেট ছাড়াই চলে।', 'House rent books for landlords and building managers: units, tenants, agreements, monthly rent with receipts, bills, dues and accounts. Works without the internet.'];

// Names of the controls that show a sign rather than a word.
const LANGLABELS = [
  ['menuBtn', 'মেনু', 'Menu'],
  ['menuClose', 'মেনু বন্ধ করুন', 'Close menu'],
  ['themeBtn', 'আলো/অন্ধকার থিম', 'Light/dark theme']
];

// Puts the page's fixed texts, its language and its language buttons into `code` (the texts follow
// the language already taken with `useLang`).
export function showPageTexts(code) {
  // Screen readers read the page in its language.
  document.documentElement.lang = code === 'bn' ? 'bn' : 'en';
  document.querySelectorAll('[data-lang]').forEach((el) => {
    el.classList.toggle('active', el.dataset.lang === code);
    el.setAttribute('aria-pressed', String(el.dataset.lang === code));
  });
  LANGTEXTS.forEach(([id, bn, en]) => {
    const el = document.getElementById(id);
    if (el) el.textContent = tr(bn, en);
  });
  const description = document.querySelector('meta[name="description"]');
  if (description) description.setAttribute('content', tr(...DESCRIPTION));
  LANGLABELS.forEach(([id, bn, en]) => {
    const el = document.getElementById(id);
    if (el) el.setAttribute('aria-label', tr(bn, en));
  });
  // The login notice is back to its default information, so it loses an error's look.
  document.getElementById('authNotice').classList.remove('noticeError');
}
