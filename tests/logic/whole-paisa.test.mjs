// Money in whole paisa: stored taka amounts read to paisa, sums that leave no binary fractions, and
// the amount in words that says what the figure shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { fromPaisa, inputAmount, roundMoney, sumMoney, toPaisa } from '../../webapp/src/logic/money.js';
import { paymentTotal, proposedPayment } from '../../webapp/src/logic/amounts.js';
import { amountInWords } from '../../webapp/src/logic/number-words.js';
import { money } from '../../webapp/src/logic/format.js';
import { useLang } from '../../webapp/src/logic/language.js';

test('a stored amount as paisa: halves away from zero, float noise dropped, what is no amount counts 0', () => {
  const cases = [
    [12000, 1200000], [5100.11, 510011], [0.1 + 0.2, 30], [1.005, 101], [0.285, 29], [-1.005, -101], [-0.001, 0],
    ['250.5', 25050], ['', 0], [undefined, 0], [null, 0], ['abc', 0], [NaN, 0], [Infinity, 0]
  ];
  for (const [value, paisa] of cases) assert.equal(toPaisa(value), paisa, String(value));
  assert.ok(Object.is(toPaisa(-0.001), 0));
  assert.equal(fromPaisa(510011), 5100.11);
  assert.deepEqual([roundMoney(0.1 + 0.2), roundMoney(12.345), roundMoney('7')], [0.3, 12.35, 7]);
});

test('sums and differences come out exact', () => {
  const cases = [
    [[5000.10, 100.01, -5100.11], 0], [[0.1, 0.2], 0.3], [[5000.10, 100.01], 5100.11], [[], 0], [[1, '', undefined, '2.5'], 3.5]
  ];
  for (const [list, sum] of cases) assert.ok(Object.is(sumMoney(list), sum), `${list} → ${sumMoney(list)}`);
  assert.equal(paymentTotal({ rent: 5000.10, service: 100.01, utility: 0, other: 0, discount: 0 }), 5100.11);
  assert.equal(proposedPayment({ tenantId: 'T', monthlyRent: 5000.10, serviceCharge: 100.01 }, '2026-12', []).paid, 5100.11);
});

test('any list of paisa amounts sums to the sum of its paisa', () => {
  fc.assert(fc.property(fc.array(fc.integer({ min: -1e11, max: 1e11 }), { maxLength: 50 }), (paisa) => {
    const total = paisa.reduce((sum, value) => sum + value, 0);
    assert.equal(toPaisa(sumMoney(paisa.map(fromPaisa))), total);
  }));
});

test('an amount field shows a stored amount rounded to paisa, and nothing for what is no amount', () => {
  const cases = [[12000, 12000], [0.1 + 0.2, 0.3], ['500', 500], ['', ''], [undefined, ''], ['abc', ''], [Infinity, '']];
  for (const [value, shown] of cases) assert.equal(inputAmount(value), shown, String(value));
});

test('the words say the amount the figure shows, paisa included', () => {
  const cases = [
    [1.005, '৳ 1.01', 'One taka and one paisa only'], [12.999, '৳ 13', 'Thirteen taka only'],
    [0.1 + 0.2, '৳ 0.30', 'Zero taka and thirty paisa only'], [5100.11, '৳ 5,100.11', 'Five thousand one hundred taka and eleven paisa only'],
    [9.09e-13, '৳ 0', 'Zero taka only']
  ];
  useLang('en');
  for (const [value, figure, words] of cases) assert.deepEqual([money(value), amountInWords(value, 'en')], [figure, words], String(value));
  fc.assert(fc.property(fc.double({ min: 0, max: 1e9, noNaN: true }), (value) => {
    const figure = Number(money(value).replace(/[৳ ,]/g, ''));
    const wordsPaisa = toPaisa(value);
    assert.equal(toPaisa(figure), wordsPaisa, String(value));
    const says = amountInWords(value, 'en');
    assert.equal(/paisa/.test(says), wordsPaisa % 100 !== 0, `${value}: ${says}`);
  }));
  useLang('bn');
});
