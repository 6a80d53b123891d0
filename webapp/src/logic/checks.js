/*
 * The rules a form's values must keep before anything is stored. Each check returns null when the
 * value is fine, or the reason it is not as a [Bengali, English] pair, shown next to the field.
 */
import { westernDigits } from './digits.js';
import { readTypedAmount } from './typed-amount.js';
import { fromPaisa } from './money.js';

export const PROBLEMS = {
  notANumber: ['একটি সংখ্যা লিখুন', 'Enter a number'],
  negative: ['শূন্য বা তার বেশি হতে হবে', 'Must be 0 or more'],
  amountComma: ['কমা ভুল জায়গায়: হাজার লিখুন ১২,০০০ বা ১,২০,০০০ এভাবে', 'Misplaced comma: write thousands as 12,000 or 1,20,000'],
  amountSpace: ['অঙ্কের মাঝে ফাঁক রাখবেন না: লিখুন ১২০০০ বা ১২,০০০', 'No space inside the figure: write 12000 or 12,000'],
  amountLetters: ['টাকার অঙ্কে অক্ষর বা অন্য চিহ্ন চলবে না, শুধু অঙ্ক লিখুন', 'An amount takes digits only, no letters or other signs'],
  amountPoints: ['দশমিক বিন্দু একটির বেশি হতে পারে না', 'An amount has at most one decimal point'],
  amountPaisa: ['দশমিকের পরে পয়সার দুই অঙ্কের বেশি হতে পারে না', 'At most two digits after the point (paisa)'],
  amountTooLarge: ['এত বড় অঙ্ক রাখা যায় না', 'This amount is too large'],
  paidMissing: ['রসিদের জন্য আদায়ের টাকা লিখুন', 'a receipt needs an amount received'],
  dueDay: ['১ থেকে ৩১-এর মধ্যে একটি দিন লিখুন', 'Enter a day from 1 to 31'],
  startMissing: ['শুরুর তারিখ দিন', 'Enter the start date'],
  endBeforeStart: ['শেষ তারিখ শুরুর তারিখের আগে হতে পারে না', 'The end date cannot be before the start date'],
  moveOutMissing: ['বাসা ছাড়ার তারিখ দিন', 'Enter the move-out date'],
  moveOutBeforeStart: ['বাসা ছাড়ার তারিখ চুক্তি শুরুর আগে হতে পারে না', 'The move-out date cannot be before the start date'],
  noLease: ['একটি সক্রিয় চুক্তি বেছে নিন', 'Choose an active agreement'],
  noTenant: ['একজন ভাড়াটিয়া বেছে নিন', 'Choose a tenant'],
  noUnit: ['একটি ইউনিট বেছে নিন', 'Choose a unit'],
  required: ['এই ঘর পূরণ করুন', 'Fill in this field'],
  date: ['তারিখ লিখুন বছর-মাস-দিন হিসেবে, যেমন ২০২৬-১২-১৫', 'Enter the date as year-month-day, such as 2026-12-15'],
  month: ['মাস লিখুন বছর-মাস হিসেবে, যেমন ২০২৬-১২', 'Enter the month as year-month, such as 2026-12']
};

const DATE_FORMS = { date: /^(\d{4})-(\d{1,2})-(\d{1,2})$/, month: /^(\d{4})-(\d{1,2})$/ };
const pad = (text) => text.padStart(2, '0');

// A typed date (`kind` 'date') or month ('month') as stored, YYYY-MM-DD or YYYY-MM: Bengali digits
// read as digits, a one-digit month or day padded. Empty stays empty; what is no such date is null.
export function typedDate(text, kind) {
  const trimmed = westernDigits(text).trim();
  if (trimmed === '') return '';
  const match = DATE_FORMS[kind].exec(trimmed);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), kind === 'date' ? Number(match[3]) : 1];
  const real = new Date(Date.UTC(year, month - 1, day));
  if (month < 1 || month > 12 || real.getUTCDate() !== day || real.getUTCMonth() !== month - 1) return null;
  return kind === 'date' ? `${match[1]}-${pad(match[2])}-${pad(match[3])}` : `${match[1]}-${pad(match[2])}`;
}

// The taka an amount text holds, read by the one reader of typed amounts (logic/typed-amount.js):
// empty is 0; what it refuses is NaN, and amountProblem says why.
export function amountOf(text) {
  const read = readTypedAmount(text);
  return read.problem ? NaN : fromPaisa(read.paisa);
}

export function amountProblem(text) {
  const { problem } = readTypedAmount(text);
  return problem ? PROBLEMS[problem] : null;
}

// Empty is allowed: the form then stores its default day.
export function dueDayProblem(text) {
  const typed = westernDigits(text).trim();
  if (typed === '') return null;
  const day = Number(typed);
  return /^\d{1,2}$/.test(typed) && day >= 1 && day <= 31 ? null : PROBLEMS.dueDay;
}

// Date texts (YYYY-MM-DD) compare as texts; an empty end is an open term.
export function termProblem(start, end) {
  return start && end && end < start ? PROBLEMS.endBeforeStart : null;
}

export function moveOutProblem(start, moveOut) {
  if (!moveOut) return PROBLEMS.moveOutMissing;
  return start && moveOut < start ? PROBLEMS.moveOutBeforeStart : null;
}

// A unit is let under one active agreement at a time; units are named by their code.
export function unitLetProblem(leases, code) {
  const holder = leases.find((lease) => lease && lease.status === 'active' && lease.unit === code);
  return holder
    ? [`এই ইউনিট ${holder.tenant}-এর সক্রিয় চুক্তিতে ভাড়া দেওয়া আছে`, `This unit is let to ${holder.tenant} under an active agreement`]
    : null;
}
