// Rent-increase rules as landlords write them: read as the right increase, or not at all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { increaseDue, increasedRent, parseIncrement } from '../../webapp/src/logic/rent-increase.js';

test('thousands separators and currency before or after the figure give the written amount, yearly unless said', () => {
  const cases = [
    ['Tk 500 yearly', { years: 1, amount: 500 }], ['৳৫০০ বছরে একবার', { years: 1, amount: 500 }],
    ['yearly 1,000 taka', { years: 1, amount: 1000 }], ['বার্ষিক ১,৫০০ টাকা', { years: 1, amount: 1500 }],
    ['৳ 1,000', { years: 1, amount: 1000 }], ['yearly 1,500 tk', { years: 1, amount: 1500 }],
    ['500tk every 2years', { years: 2, amount: 500 }], ['Tk.1,20,000 every 3 years', { years: 3, amount: 120000 }],
    ['BDT 750.50 per annum', { years: 1, amount: 750.5 }], ['৳৫০০/- প্রতি বছর', { years: 1, amount: 500 }],
    ['প্রতি বছর ১০০০ টাকা বৃদ্ধি', { years: 1, amount: 1000 }], ['২ বছর পর পর ১,০০০ টাকা', { years: 2, amount: 1000 }]
  ];
  for (const [rule, expected] of cases) assert.deepEqual(parseIncrement(rule), expected, rule);
});

test('percent rules, yearly or every so many years', () => {
  const cases = [
    ['বার্ষিক ৫%', { years: 1, percent: 5 }], ['প্রতি ২ বছর ১০%', { years: 2, percent: 10 }], ['৫% বার্ষিক', { years: 1, percent: 5 }],
    ['5% a year', { years: 1, percent: 5 }], ['5% p.a.', { years: 1, percent: 5 }], ['10% every 3 years', { years: 3, percent: 10 }],
    ['2.5 percent annually', { years: 1, percent: 2.5 }], ['দ্বি-বার্ষিক ৫%', { years: 2, percent: 5 }],
    ['biennial 10%', { years: 2, percent: 10 }], ['every other year 8%', { years: 2, percent: 8 }],
    ['১০% প্রতি ৩ বছর পর', { years: 3, percent: 10 }],
    // "Five taka in the hundred" is five percent.
    ['বার্ষিক শতকরা ৫ টাকা হারে', { years: 1, percent: 5 }]
  ];
  for (const [rule, expected] of cases) assert.deepEqual(parseIncrement(rule), expected, rule);
});

test('a rule that could be read more than one way, or not at all, gives nothing', () => {
  const rules = [
    '500', 'yearly 500', '5% or 500 tk', '500 or 1000 tk', 'yearly 5% or 10%', 'yearly 5%, every 2 years',
    'monthly 500 tk', 'প্রতি মাসে ৫%', 'every 6 months 5%', 'half-yearly 5%', 'অর্ধবার্ষিক ৫%', 'biannual 5%',
    'every two years 5%', 'দুই বছরে একবার ৫%', 'প্রতি তিন বছর ১০%', '-5%', '5% decrease yearly', 'ভাড়া ৫% কমবে',
    '1,00 tk yearly', '1.2.3%', '1e3 taka', '0x10 tk', 'every 0 years 5%', 'every 100 years 5%', '0 tk', 'years 5%',
    '5-10% yearly', 'বার্ষিক', 'নেই', ''
  ];
  for (const rule of rules) assert.equal(parseIncrement(rule), null, rule);
});

test('an amount rule raises the rent by exactly the amount; a percent rounds to whole taka', () => {
  assert.equal(increasedRent(5000.1, { years: 1, amount: 100.01 }), 5100.11);
  assert.equal(increasedRent(12000, { years: 1, percent: 5 }), 12600);
  assert.equal(increasedRent(12345, { years: 1, percent: 2.5 }), 12654);
});

test('a rule not understood proposes no increase; one with separators proposes the right one', () => {
  const lease = (increment) => ({ status: 'active', start: '2025-03-10', monthlyRent: 12000, increment });
  assert.equal(increaseDue(lease('Tk 500 every year or so, 5% later'), '2026-03'), null);
  assert.equal(increaseDue(lease('yearly 1,000 taka'), '2026-03').proposed, 13000);
  assert.equal(increaseDue(lease('Tk 500 yearly'), '2026-03').proposed, 12500);
});
