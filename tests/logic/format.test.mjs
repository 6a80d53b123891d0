// Amounts in each language's number format, and the language pick.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tr, useLang } from '../../webapp/src/logic/language.js';
import { money, statusLabel } from '../../webapp/src/logic/format.js';

test('money: taka sign, a blank and the language\'s number format; what is no number shows 0', () => {
  const cases = [
    [1234567, 'en', '৳ 1,234,567'],
    [1234567, 'bn', '৳ ১২,৩৪,৫৬৭'],
    [1234567, 'fr', '৳ 1,234,567'],
    [undefined, 'en', '৳ 0'],
    [null, 'bn', '৳ ০'],
    ['', 'en', '৳ 0'],
    [NaN, 'en', '৳ 0'],
    ['2500.5', 'en', '৳ 2,500.5'],
    [1.23456, 'en', '৳ 1.235'],
    [-1800, 'en', '৳ -1,800']
  ];
  for (const [amount, lang, expected] of cases) {
    useLang(lang);
    assert.equal(money(amount), expected, `${amount} in ${lang}`);
  }
});

test('tr picks Bengali only for "bn"; status labels follow', () => {
  for (const [lang, text, label] of [['bn', 'বাংলা', 'শেষ'], ['en', 'English', 'Ended'], ['fr', 'English', 'Ended']]) {
    useLang(lang);
    assert.deepEqual([tr('বাংলা', 'English'), statusLabel('ended')], [text, label], lang);
  }
});
