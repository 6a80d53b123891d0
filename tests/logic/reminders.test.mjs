// Reminder messages in the page's language and the WhatsApp and SMS links that carry them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useLang } from '../../webapp/src/logic/language.js';
import { dueReminderText, messageLinks, NO_PHONE, receiptSummaryText } from '../../webapp/src/logic/reminders.js';
import { PHONE_PROBLEMS } from '../../webapp/src/logic/phone.js';

test('the reminder of rent owed names the tenant, building, unit, months and amount in the page\'s language', () => {
  const due = { tenant: 'Arif', unit: 'A-1', building: 'Shapla Villa', months: ['2026-10', '2026-11', '2026-12'], amount: 39000 };
  const cases = [
    ['en', due, 'Dear Arif, Shapla Villa, unit A-1: rent for October 2026 – December 2026 is due: ৳ 39,000. Please pay at your earliest convenience. Thank you.'],
    ['bn', due, 'প্রিয় Arif, Shapla Villa, ইউনিট A-১: অক্টোবর ২০২৬ – ডিসেম্বর ২০২৬ মাসের ভাড়া বাবদ ৳ ৩৯,০০০ বকেয়া আছে। অনুগ্রহ করে পরিশোধ করুন। ধন্যবাদ।'],
    ['en', { ...due, months: ['2026-12'], amount: 1234567 }, 'Dear Arif, Shapla Villa, unit A-1: rent for December 2026 is due: ৳ 12,34,567. Please pay at your earliest convenience. Thank you.'],
    ['en', { tenant: '', unit: '', building: undefined, months: [], amount: 500 }, 'Dear tenant, rent of ৳ 500 is due. Please pay at your earliest convenience. Thank you.'],
    ['bn', { tenant: 'সুমাইয়া', unit: 'B-1', building: '', months: ['2026-12'], amount: 500 }, 'প্রিয় সুমাইয়া, ইউনিট B-১: ডিসেম্বর ২০২৬ মাসের ভাড়া বাবদ ৳ ৫০০ বকেয়া আছে। অনুগ্রহ করে পরিশোধ করুন। ধন্যবাদ।']
  ];
  for (const [lang, given, expected] of cases) {
    useLang(lang);
    assert.equal(dueReminderText(given), expected, `${lang} ${JSON.stringify(given)}`);
  }
});

test('the receipt summary gives the receipt number, date, what came in and what is left or held in advance', () => {
  const receipt = { building: 'Shapla Villa', receiptNo: 'RC-2026-0007', date: '2026-12-04', tenant: 'Arif', unit: 'A-1', month: '2026-12', received: 14800, remaining: 1200 };
  const cases = [
    ['en', receipt, 'Shapla Villa, Receipt no. RC-2026-0007, 4 Dec 2026. Arif, unit A-1: received ৳ 14,800 for December 2026. Balance remaining: ৳ 1,200. Thank you.'],
    ['bn', receipt, 'Shapla Villa, রসিদ নং RC-২০২৬-০০০৭, ৪ ডিসেম্বর ২০২৬। Arif, ইউনিট A-১: ডিসেম্বর ২০২৬ মাসের জন্য ৳ ১৪,৮০০ গ্রহণ করা হয়েছে। অবশিষ্ট বকেয়া: ৳ ১,২০০। ধন্যবাদ।'],
    ['en', { ...receipt, building: '', remaining: -2000 }, 'Receipt no. RC-2026-0007, 4 Dec 2026. Arif, unit A-1: received ৳ 14,800 for December 2026. Advance held: ৳ 2,000. Thank you.']
  ];
  for (const [lang, given, expected] of cases) {
    useLang(lang);
    assert.equal(receiptSummaryText(given), expected, `${lang} ${JSON.stringify(given)}`);
  }
});

test('links go to the stored number with the country code, however it was stored; no link without a readable number', () => {
  const text = 'Dear Arif, ৳ 500 & more?';
  const body = encodeURIComponent(text);
  const reachable = (number) => ({ whatsapp: `https://wa.me/${number}?text=${body}`, sms: `sms:+${number}?body=${body}` });
  const cases = [
    ['01711000101', reachable('8801711000101')],
    ['০১৭১১-০০০১০১', reachable('8801711000101')],
    ['+880 1811-000201', reachable('8801811000201')],
    ['8801911000301', reachable('8801911000301')],
    ['+880 01711000101', reachable('8801711000101')],
    ['', { problem: NO_PHONE }],
    ['   ', { problem: NO_PHONE }],
    [undefined, { problem: NO_PHONE }],
    ['call the caretaker', { problem: PHONE_PROBLEMS.letters }],
    ['01711', { problem: PHONE_PROBLEMS.length }],
    ['01211000101', { problem: PHONE_PROBLEMS.prefix }]
  ];
  for (const [stored, expected] of cases) {
    assert.deepEqual(messageLinks(stored, text), expected, String(stored));
  }
});

test('the message travels whole: decoding a link gives back the exact text', () => {
  useLang('bn');
  const text = dueReminderText({ tenant: 'রাশেদ & সন্স', unit: 'C-3', building: 'নীড় #2', months: ['2026-11'], amount: 2500 });
  const links = messageLinks('01711000101', text);
  assert.equal(new URL(links.whatsapp).searchParams.get('text'), text);
  assert.equal(decodeURIComponent(links.sms.slice(links.sms.indexOf('?body=') + 6)), text);
});
