// Payment methods: kept as the stored Bengali word, shown in the page's language, found by either.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useLang } from '../../webapp/src/logic/language.js';
import { EXPENSE_METHODS, PAYMENT_METHODS, methodSearchTexts, methodText } from '../../webapp/src/logic/payment-methods.js';
import { recordSearchText, searchWords, matchesWords } from '../../webapp/src/logic/search.js';

const CASES = [
  // stored, shown in Bengali, shown in English
  ['নগদ', 'নগদ', 'Cash'],
  ['বিকাশ', 'বিকাশ', 'bKash'],
  ['নগদ মোবাইল', 'নগদ (মোবাইল)', 'Nagad'],
  ['ব্যাংক', 'ব্যাংক', 'Bank'],
  ['কার্ড', 'কার্ড', 'Card'],
  ['Rocket', 'Rocket', 'Rocket'],
  ['চেক <b>', 'চেক <b>', 'চেক <b>'],
  ['constructor', 'constructor', 'constructor'],
  ['', '', ''],
  [undefined, '', ''],
  [null, '', '']
];

test('a method shows in the page\'s language; one it does not know shows as typed', () => {
  for (const [stored, bengali, english] of CASES) {
    useLang('bn');
    assert.equal(methodText(stored), bengali, `${stored} in bn`);
    useLang('en');
    assert.equal(methodText(stored), english, `${stored} in en`);
  }
});

test('every method a form offers has its name in both languages', () => {
  for (const method of [...PAYMENT_METHODS, ...EXPENSE_METHODS]) {
    useLang('en');
    assert.notEqual(methodText(method), method, method);
  }
});

test('a search finds a method by the stored word and by what either language shows', () => {
  for (const [stored, bengali, english] of CASES.filter(([stored]) => stored)) {
    const text = recordSearchText(methodSearchTexts(stored));
    for (const query of [stored, bengali, english]) {
      assert.ok(matchesWords(text, searchWords(query)), `${stored} by ${query}`);
    }
  }
  assert.ok(!matchesWords(recordSearchText(methodSearchTexts('বিকাশ')), searchWords('Cash')));
});
