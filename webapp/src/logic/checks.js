/*
 * The rules a form's values must keep before anything is stored. Each check returns null when the
 * value is fine, or the reason it is not as a [Bengali, English] pair, shown next to the field.
 */
import { westernDigits } from './digits.js';

export const PROBLEMS = {
  notANumber: ['একটি সংখ্যা লিখুন', 'Enter a number'],
  negative: ['শূন্য বা তার বেশি হতে হবে', 'Must be 0 or more'],
  dueDay: ['১ থেকে ৩১ এর মধ্যে একটি দিন লিখুন', 'Enter a day from 1 to 31'],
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

// The number an amount text holds: empty is 0, Bengali digits count as digits.
export function amountOf(text) {
  const trimmed = westernDigits(text).trim();
  return trimmed === '' ? 0 : Number(trimmed);
}

export function amountProblem(text) {
  const number = amountOf(text);
  if (!Number.isFinite(number)) return PROBLEMS.notANumber;
  return number < 0 ? PROBLEMS.negative : null;
}

// Empty is allowed: the form then stores its default day.
export function dueDayProblem(text) {
  if (westernDigits(text).trim() === '') return null;
  const day = amountOf(text);
  return Number.isInteger(day) && day >= 1 && day <= 31 ? null : PROBLEMS.dueDay;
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
