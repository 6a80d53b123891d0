// Amounts in words, in Bengali and English, counted in thousand, lakh and crore.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { amountInWords } from '../../webapp/src/logic/number-words.js';

test('amounts in Bengali words', () => {
  const cases = [
    [19500, 'উনিশ হাজার পাঁচশত টাকা মাত্র'],
    [0, 'শূন্য টাকা মাত্র'],
    [1, 'এক টাকা মাত্র'],
    [100, 'একশত টাকা মাত্র'],
    [14800, 'চৌদ্দ হাজার আটশত টাকা মাত্র'],
    [99999, 'নিরানব্বই হাজার নয়শত নিরানব্বই টাকা মাত্র'],
    [150000, 'এক লক্ষ পঞ্চাশ হাজার টাকা মাত্র'],
    [2500075, 'পঁচিশ লক্ষ পঁচাত্তর টাকা মাত্র'],
    [30000000, 'তিন কোটি টাকা মাত্র'],
    [1234567890, 'একশত তেইশ কোটি পঁয়তাল্লিশ লক্ষ সাতষট্টি হাজার আটশত নব্বই টাকা মাত্র'],
    [250.5, 'দুইশত পঞ্চাশ টাকা পঞ্চাশ পয়সা মাত্র'],
    ['1200', 'এক হাজার দুইশত টাকা মাত্র'],
    [-500, 'ঋণাত্মক পাঁচশত টাকা মাত্র']
  ];
  for (const [amount, words] of cases) assert.equal(amountInWords(amount, 'bn'), words, String(amount));
});

test('amounts in English words', () => {
  const cases = [
    [19500, 'Nineteen thousand five hundred taka only'],
    [0, 'Zero taka only'],
    [21, 'Twenty-one taka only'],
    [100000, 'One lakh taka only'],
    [1250075, 'Twelve lakh fifty thousand seventy-five taka only'],
    [10000000, 'One crore taka only'],
    [1000000000, 'One hundred crore taka only'],
    [0.05, 'Zero taka and five paisa only'],
    [12.999, 'Thirteen taka only'],
    [undefined, 'Zero taka only'],
    ['abc', 'Zero taka only'],
    [-1, 'Minus one taka only']
  ];
  for (const [amount, words] of cases) assert.equal(amountInWords(amount, 'en'), words, String(amount));
});
