// Agreement numbers: the proposal for a new lease, and one lease per number.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { agreementHolder, agreementNoProblem, proposedAgreementNo } from '../../webapp/src/logic/agreements.js';

const numbered = (...numbers) => numbers.map((agreementNo, i) => ({ id: `L-${i}`, agreementNo, tenant: `T${i}`, unit: `U${i}` }));
const leasesCounted = (count) => Array.from({ length: count }, (_, i) => ({ id: `L-${i}`, agreementNo: `OLD-${i}` }));

test('proposed agreement numbers count the leases and pad to three digits', () => {
  const cases = [[0, 2026, 'AGR-2026-001'], [1, 2026, 'AGR-2026-002'], [998, 2027, 'AGR-2027-999'], [999, 2027, 'AGR-2027-1000']];
  for (const [count, year, expected] of cases) assert.equal(proposedAgreementNo(leasesCounted(count), year), expected);
});

test('the proposal skips every number in use, in whatever form it was stored', () => {
  const cases = [
    ['the first of two deleted', numbered('AGR-2026-002'), 'AGR-2026-003'],
    ['a gap left by a deletion', numbered('AGR-2026-001', 'AGR-2026-003'), 'AGR-2026-004'],
    ['a run of numbers in use', numbered('AGR-2026-002', 'AGR-2026-003', 'AGR-2026-005'), 'AGR-2026-004'],
    ['Bengali digits', numbered('AGR-২০২৬-০০২'), 'AGR-2026-003'],
    ['blanks around it', numbered(' AGR-2026-002\t'), 'AGR-2026-003'],
    ['full-width digits', numbered('AGR-２０２６-００２'), 'AGR-2026-003'],
    ['another year is no clash', numbered('AGR-2025-002'), 'AGR-2026-002'],
    ['missing, empty and odd numbers', [{ id: 'A' }, { id: 'B', agreementNo: '' }, { id: 'C', agreementNo: 7 }, null], 'AGR-2026-005']
  ];
  for (const [name, leases, expected] of cases) assert.equal(proposedAgreementNo(leases, 2026), expected, name);
});

test('a number is held by the lease whose number reads the same after trimming, Bengali digits as 0–9', () => {
  const leases = [...numbered('AGR-2026-001', ' AGR-২০২৬-০০২ ', 'agr-2026-003', 17), { id: 'X' }, null, 'text'];
  const cases = [
    ['AGR-2026-001', 'L-0'], [' AGR-2026-001 ', 'L-0'], ['AGR-২০২৬-০০১', 'L-0'], ['AGR-2026-002', 'L-1'], ['AGR-২০২৬-০০২', 'L-1'],
    ['17', 'L-3'], ['১৭', 'L-3'], ['AGR-2026-003', undefined], ['AGR-2026-01', undefined], ['AGR-2026-0001', undefined],
    ['', undefined], ['   ', undefined], [undefined, undefined]
  ];
  for (const [number, holder] of cases) assert.equal(agreementHolder(leases, number)?.id, holder, String(number));
});

test('a duplicate is refused naming the tenant and unit of the lease that holds it, in both languages', () => {
  const leases = [{ id: 'L-1', agreementNo: 'AGR-2026-001', tenant: 'Rahim', unit: 'C-1' }, { id: 'L-2', agreementNo: 'AGR-2026-002' }];
  assert.deepEqual(agreementNoProblem(leases, 'AGR-২০২৬-০০১'), [
    'এই চুক্তি নম্বর আগেই Rahim (C-1)-এর চুক্তিতে দেওয়া আছে',
    'This agreement number is already given to the agreement of Rahim (C-1)'
  ]);
  assert.deepEqual(agreementNoProblem(leases, 'AGR-2026-002')[1], 'This agreement number is already given to the agreement of — (—)');
  assert.equal(agreementNoProblem(leases, 'AGR-2026-003'), null);
  assert.equal(agreementNoProblem(leases, ''), null);
});
