/*
 * Bangladeshi mobile numbers, stored one way: 01XXXXXXXXX (eleven digits). People type them with
 * Bengali digits, spaces and dashes of any kind, and with the country code as +880, 880 or 00880;
 * all of these name the same number. The operators' prefixes are 013 to 019. The account server
 * reads them the same way (server/phone.cpp); tests/cases/phones.json holds the cases of both.
 */
import { westernDigits } from './digits.js';
import { DASH_CLASS } from './dashes.js';

const MOBILE = /^01[3-9]\d{8}$/;
// Blanks, dots, brackets and dashes of every kind only space the digits out.
const SPACERS = new RegExp(`[\\s.()${DASH_CLASS}]`, 'g');

// The reasons a number is refused, as Bengali and English texts.
export const PHONE_PROBLEMS = {
  letters: ['মোবাইল নম্বরে শুধু সংখ্যা থাকবে', 'A mobile number has digits only'],
  length: ['মোবাইল নম্বর ১১ সংখ্যার হবে (০১XXXXXXXXX)', 'A mobile number has 11 digits (01XXXXXXXXX)'],
  prefix: ['মোবাইল নম্বর ০১৩ থেকে ০১৯ দিয়ে শুরু হবে', 'A mobile number starts with 013 to 019']
};

// { phone } with the number as stored, or { problem } naming one of the reasons above.
export function normalisePhone(typed) {
  const compact = westernDigits(typed).replace(SPACERS, '');
  if (!/^\+?\d+$/.test(compact)) return { problem: PHONE_PROBLEMS.letters };
  let digits = compact.replace(/^\+/, '').replace(/^00(?=880)/, '');
  // The country code replaces the leading 0, though some keep it: +880 01711…
  if (digits.startsWith('880')) digits = digits.slice(3).replace(/^(?!0)/, '0');
  if (digits.length !== 11) return { problem: PHONE_PROBLEMS.length };
  if (!MOBILE.test(digits)) return { problem: PHONE_PROBLEMS.prefix };
  return { phone: digits };
}
