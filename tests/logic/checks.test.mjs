// The rules a form's values must keep (phone numbers: phone.test.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PROBLEMS, amountOf, amountProblem, dueDayProblem, moveOutProblem, termProblem, typedDate, unitLetProblem
} from '../../webapp/src/logic/checks.js';

test('amounts: numbers of 0 or more, an empty one is 0, Bengali digits read as digits; a refused one reads as no number', () => {
  const cases = [
    ['', 0, null], ['0', 0, null], ['12000', 12000, null], ['250.5', 250.5, null], ['১২০০০', 12000, null], [' 7 ', 7, null],
    ['১২,০০০', 12000, null], ['12000/-', 12000, null], ['5100.11', 5100.11, null],
    ['-500', NaN, PROBLEMS.negative], ['-0.01', NaN, PROBLEMS.negative], ['abc', NaN, PROBLEMS.amountLetters],
    ['Infinity', NaN, PROBLEMS.amountLetters], ['0x10', NaN, PROBLEMS.amountLetters], ['1e4', NaN, PROBLEMS.amountLetters]
  ];
  for (const [text, amount, problem] of cases) assert.deepEqual([amountOf(text), amountProblem(text)], [amount, problem], text);
});

test('the due day is a whole day from 1 to 31; empty leaves the default', () => {
  const cases = [['', null], ['1', null], ['31', null], ['৫', null], ['0', PROBLEMS.dueDay], ['32', PROBLEMS.dueDay],
    ['45', PROBLEMS.dueDay], ['2.5', PROBLEMS.dueDay], ['-3', PROBLEMS.dueDay], ['x', PROBLEMS.dueDay]];
  for (const [text, problem] of cases) assert.deepEqual(dueDayProblem(text), problem, text);
});

test('a term ends on or after its start; a move-out needs a date, not before the start', () => {
  const terms = [['2026-01-01', '', null], ['', '2026-01-01', null], ['2026-01-01', '2026-01-01', null],
    ['2026-01-01', '2027-12-31', null], ['2026-05-10', '2026-05-09', PROBLEMS.endBeforeStart]];
  for (const [start, end, problem] of terms) assert.deepEqual(termProblem(start, end), problem, `${start} → ${end}`);
  const moves = [['2026-01-01', '', PROBLEMS.moveOutMissing], ['2026-01-01', '2026-01-01', null], ['', '2026-03-01', null],
    ['2026-05-10', '2026-05-01', PROBLEMS.moveOutBeforeStart]];
  for (const [start, moveOut, problem] of moves) assert.deepEqual(moveOutProblem(start, moveOut), problem, `${start} → ${moveOut}`);
});

test('a unit code is let under one active lease at a time', () => {
  const leases = [
    { unit: 'A-1', status: 'ended', tenant: 'Old' },
    { unit: 'B-1', status: 'active', tenant: 'Karim' },
    null
  ];
  assert.equal(unitLetProblem(leases, 'A-1'), null);
  assert.equal(unitLetProblem(leases, 'C-1'), null);
  assert.deepEqual(unitLetProblem(leases, 'B-1'), ['এই ইউনিট Karim-এর সক্রিয় চুক্তিতে ভাড়া দেওয়া আছে', 'This unit is let to Karim under an active agreement']);
});

test('typed dates and months: Bengali digits and one-digit parts taken, what is no real date refused', () => {
  const cases = [
    ['2026-12-15', 'date', '2026-12-15'], ['২০২৬-১২-১৫', 'date', '2026-12-15'], [' 2026-1-5 ', 'date', '2026-01-05'],
    ['2026-02-29', 'date', null], ['2028-02-29', 'date', '2028-02-29'], ['2026-13-01', 'date', null], ['15-12-2026', 'date', null],
    ['', 'date', ''], ['   ', 'date', ''], ['২০২৬-১২', 'month', '2026-12'], ['2026-7', 'month', '2026-07'], ['2026-00', 'month', null],
    ['2026-12-15', 'month', null]
  ];
  for (const [typed, kind, stored] of cases) assert.equal(typedDate(typed, kind), stored, `${typed} as ${kind}`);
});
