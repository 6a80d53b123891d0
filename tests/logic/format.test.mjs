// Amounts in each language's number format, and the language pick.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tr, useLang } from '../../webapp/src/logic/language.js';
import { dateText, digitsText, monthName, monthParts, money, statusLabel } from '../../webapp/src/logic/format.js';

test('money: taka sign, a blank and the language\'s number format, rounded to paisa; what is no number shows 0', () => {
  const cases = [
    [1234567, 'en', '৳ 12,34,567'],
    [1234567, 'bn', '৳ ১২,৩৪,৫৬৭'],
    [1234567, 'fr', '৳ 12,34,567'],
    [123456, 'en', '৳ 1,23,456'],
    [undefined, 'en', '৳ 0'],
    [null, 'bn', '৳ ০'],
    ['', 'en', '৳ 0'],
    [NaN, 'en', '৳ 0'],
    ['2500.5', 'en', '৳ 2,500.50'],
    [2500.5, 'bn', '৳ ২,৫০০.৫০'],
    [1.23456, 'en', '৳ 1.23'],
    [1.005, 'en', '৳ 1.01'],
    [0.1 + 0.2, 'en', '৳ 0.30'],
    [5000.10 + 100.01 - 5100.11, 'en', '৳ 0'],
    [-1800, 'en', '৳ -1,800']
  ];
  for (const [amount, lang, expected] of cases) {
    useLang(lang);
    assert.equal(money(amount), expected, `${amount} in ${lang}`);
  }
});

test('tr picks Bengali only for "bn"; status labels follow', () => {
  for (const [lang, text, label, paid] of [['bn', 'বাংলা', 'শেষ', 'পরিশোধিত'], ['en', 'English', 'Ended', 'Paid'], ['fr', 'English', 'Ended', 'Paid']]) {
    useLang(lang);
    assert.deepEqual([tr('বাংলা', 'English'), statusLabel('ended'), statusLabel('paid')], [text, label, paid], lang);
  }
});

test('dates, months and codes: Bengali digits and month names in Bengali; stored texts that are no date shown as stored', () => {
  const cases = [
    [dateText, '2026-12-15', '১৫ ডিসেম্বর ২০২৬', '15 Dec 2026'],
    [dateText, '2025-01-05', '৫ জানুয়ারি ২০২৫', '5 Jan 2025'],
    [dateText, '2026-13-01', '২০২৬-১৩-০১', '2026-13-01'],
    [dateText, 'soon', 'soon', 'soon'],
    [dateText, undefined, '', ''],
    [monthName, '2026-12', 'ডিসেম্বর ২০২৬', 'December 2026'],
    [monthName, '2026-02', 'ফেব্রুয়ারি ২০২৬', 'February 2026'],
    [monthName, '2026-00', '২০২৬-০০', '2026-00'],
    [(month) => JSON.stringify(monthParts(month)), '2026-10', '{"name":"অক্টোবর","year":"২০২৬"}', '{"name":"October","year":"2026"}'],
    [(month) => JSON.stringify(monthParts(month)), '2026-1', '{"name":"২০২৬-১","year":""}', '{"name":"2026-1","year":""}'],
    [digitsText, 'RC-000123', 'RC-০০০১২৩', 'RC-000123'],
    [digitsText, '1A', '১A', '1A'],
    [digitsText, 42, '৪২', '42'],
    [digitsText, null, '', '']
  ];
  for (const [format, stored, bengali, english] of cases) {
    useLang('bn');
    assert.equal(format(stored), bengali, `${format.name}(${stored}) in bn`);
    useLang('en');
    assert.equal(format(stored), english, `${format.name}(${stored}) in en`);
  }
});
