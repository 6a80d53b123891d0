// Amounts as people type them: what is read, what is refused and why, and that any amount written
// the usual ways reads back to the same paisa.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { LARGEST_TAKA, figurePaisa, readTypedAmount } from '../../webapp/src/logic/typed-amount.js';
import { PROBLEMS } from '../../webapp/src/logic/checks.js';
import { bengaliDigits } from '../../webapp/src/logic/digits.js';

test('accepted: either digits, either grouping, currency before or after, a closing /-, blanks around', () => {
  const cases = [
    ['', 0], ['   ', 0], ['0', 0], ['12000', 1200000], ['১২০০০', 1200000], ['১২,০০০', 1200000], ['12,000', 1200000],
    ['1,20,000', 12000000], ['120,000', 12000000], ['12,34,567', 123456700], ['1,234,567', 123456700],
    ['1,23,45,67,890', 123456789000], ['12000/-', 1200000], ['12,000/-', 1200000], ['12000 /=', 1200000], ['12000 টাকা/-', 1200000],
    ['৳১২০০০', 1200000], ['৳ 12,000', 1200000], ['12000৳', 1200000], ['Tk 500', 50000], ['tk.500', 50000],
    ['TK500', 50000], ['500 tk', 50000], ['১২,০০০ টাকা', 1200000], ['টাকা ৫০০', 50000], ['500 taka', 50000],
    ['BDT 500', 50000], ['১২,০০০/- টাকা', 1200000], ['৳ 12,000/-', 1200000], ['  ৳  ১২,০০০  ', 1200000],
    ['250.5', 25050], ['250.50', 25050], ['৫১০০.১১', 510011], ['1,20,000.75', 12000075], ['.5', 50], ['12.', 1200],
    ['007', 700], ['０１２', 1200], ['999999999999.99', 99999999999999], ['-0', 0]
  ];
  for (const [typed, paisa] of cases) assert.deepEqual(readTypedAmount(typed), { paisa }, typed);
});

test('refused, each with the reason that names what is wrong', () => {
  const cases = [
    ['0x10', 'amountLetters'], ['1e4', 'amountLetters'], ['1E4', 'amountLetters'], ['Infinity', 'amountLetters'],
    ['abc', 'amountLetters'], ['12k', 'amountLetters'], ['+500', 'amountLetters'], ['12৳000', 'amountLetters'],
    ['500 yearly', 'amountLetters'], ['৳৳500', 'amountLetters'], ['500 tk tk', 'amountLetters'], ['500/-/-', 'amountLetters'],
    ['12.5.0', 'amountPoints'], ['1.2.3', 'amountPoints'],
    ['12.345', 'amountPaisa'], ['0.001', 'amountPaisa'],
    ['1,2000', 'amountComma'], ['12,00', 'amountComma'], ['1,234,56', 'amountComma'], [',500', 'amountComma'],
    ['500,', 'amountComma'], ['12,50.5', 'amountComma'], ['12.000,50', 'amountComma'], ['1,,000', 'amountComma'],
    ['12 000', 'amountSpace'], ['12, 000', 'amountSpace'], ['1 2', 'amountSpace'],
    ['-500', 'negative'], ['−500', 'negative'], ['৳-500', 'negative'], ['-৳500', 'negative'],
    ['৳', 'notANumber'], ['/-', 'notANumber'], ['.', 'notANumber'], [',', 'notANumber'], ['টাকা', 'notANumber'],
    ['1000000000000', 'amountTooLarge']
  ];
  for (const [typed, problem] of cases) {
    assert.deepEqual(readTypedAmount(typed), { problem }, typed);
    assert.equal(PROBLEMS[problem].length, 2, problem);
  }
});

test('a bare figure with its commas reads the same way; anything else is none', () => {
  const cases = [['1,500', 150000], ['১,৫০০', 150000], ['2.5', 250], ['1,00', null], ['1.2.3', null], ['৳500', null]];
  for (const [figure, paisa] of cases) assert.equal(figurePaisa(figure), paisa, figure);
});

// Groups of three from the right (12,345,678), or three then twos (1,23,45,678).
function grouped(digits, southAsian) {
  const groups = [];
  let rest = digits;
  let size = 3;
  while (rest.length > size) {
    groups.unshift(rest.slice(-size));
    rest = rest.slice(0, -size);
    if (southAsian) size = 2;
  }
  return [rest, ...groups].join(',');
}

test('any amount written with either grouping, currency or none, /- or none, in either digits reads back to its paisa', () => {
  const writing = fc.record({
    paisa: fc.integer({ min: 0, max: LARGEST_TAKA * 100 + 99 }),
    grouping: fc.constantFrom('none', 'international', 'southAsian'),
    before: fc.constantFrom('', '৳', '৳ ', 'Tk ', 'tk.', 'TK', 'টাকা '),
    after: fc.constantFrom('', ' টাকা', ' Tk', 'taka', '৳', '/-', ' /-', '/- টাকা', ' tk/-'),
    bengali: fc.boolean(),
    paisaShown: fc.constantFrom('asNeeded', 'always'),
    blanks: fc.constantFrom('', ' ', '  ')
  });
  fc.assert(fc.property(writing, ({ paisa, grouping, before, after, bengali, paisaShown, blanks }) => {
    const taka = String(Math.floor(paisa / 100));
    const fraction = String(paisa % 100).padStart(2, '0');
    const whole = grouping === 'none' ? taka : grouped(taka, grouping === 'southAsian');
    const figure = paisa % 100 || paisaShown === 'always' ? `${whole}.${fraction}` : whole;
    const text = `${blanks}${before}${figure}${after}${blanks}`;
    const typed = bengali ? bengaliDigits(text) : text;
    assert.deepEqual(readTypedAmount(typed), { paisa }, typed);
  }), { numRuns: 2000 });
});

test('the international and South Asian groupings agree with the browser\'s own number formats', () => {
  fc.assert(fc.property(fc.integer({ min: 0, max: LARGEST_TAKA }), (taka) => {
    for (const locale of ['en-US', 'en-IN', 'bn-BD']) {
      const shown = new Intl.NumberFormat(locale).format(taka);
      assert.deepEqual(readTypedAmount(shown), { paisa: taka * 100 }, `${locale} ${shown}`);
    }
  }), { numRuns: 500 });
});
