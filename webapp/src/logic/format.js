// Amounts, figures, dates and status codes as the page shows them in the current language: Bengali
// digits in Bengali, amounts grouped the South Asian way (12,34,567) in both.
import { currentLang, tr } from './language.js';
import { hasOwn } from './values.js';
import { bengaliDigits } from './digits.js';
import { roundMoney } from './money.js';

// Making a number format costs ten times more than using one; a long list shows thousands of amounts.
const numberFormats = {};

// A number with the current language's digits and grouping: ১২,৩৪,৫৬৭ or 12,34,567.
export function numberText(number) {
  const locale = currentLang() === 'bn' ? 'bn-BD' : 'en-IN';
  if (!numberFormats[locale]) numberFormats[locale] = new Intl.NumberFormat(locale);
  return numberFormats[locale].format(number);
}

// A stored code or number (receipt, agreement, unit code, phone) with Bengali digits in Bengali.
export function digitsText(text) {
  const shown = text === undefined || text === null ? '' : String(text);
  return currentLang() === 'bn' ? bengaliDigits(shown) : shown;
}

const MONTHS_BN = ['জানুয়ারি', 'ফেব্রুয়ারি', 'মার্চ', 'এপ্রিল', 'মে', 'জুন', 'জুলাই', 'আগস্ট', 'সেপ্টেম্বর', 'অক্টোবর', 'নভেম্বর', 'ডিসেম্বর'];
const MONTHS_EN = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

// A stored date (YYYY-MM-DD) as "১৫ ডিসেম্বর ২০২৬" or "15 Dec 2026"; any other text as it is stored.
export function dateText(date) {
  const match = typeof date === 'string' ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(date) : null;
  const month = match ? Number(match[2]) : 0;
  if (!match || month < 1 || month > 12) return digitsText(date);
  const day = Number(match[3]);
  return currentLang() === 'bn'
    ? bengaliDigits(`${day} ${MONTHS_BN[month - 1]} ${match[1]}`)
    : `${day} ${MONTHS_EN[month - 1].slice(0, 3)} ${match[1]}`;
}

// A stored month (YYYY-MM) as "ডিসেম্বর ২০২৬" or "December 2026"; any other text as it is stored.
export function monthName(month) {
  const match = typeof month === 'string' ? /^(\d{4})-(\d{2})$/.exec(month) : null;
  const index = match ? Number(match[2]) : 0;
  if (!match || index < 1 || index > 12) return digitsText(month);
  return currentLang() === 'bn' ? bengaliDigits(`${MONTHS_BN[index - 1]} ${match[1]}`) : `${MONTHS_EN[index - 1]} ${match[1]}`;
}

// A stored month's name and year apart, as a chart writes them under its bars: { name: 'অক্টোবর',
// year: '২০২৬' }; any other text as the name, as it is stored.
export function monthParts(month) {
  const match = typeof month === 'string' ? /^(\d{4})-(\d{2})$/.exec(month) : null;
  const index = match ? Number(match[2]) : 0;
  if (!match || index < 1 || index > 12) return { name: digitsText(month), year: '' };
  return { name: tr(MONTHS_BN[index - 1], MONTHS_EN[index - 1]), year: digitsText(match[1]) };
}

const moneyFormats = {};

// An amount rounded to paisa, as the amount in words counts it: whole taka without a point
// (৳ 12,000), paisa always with two digits (৳ 5,100.10).
function moneyText(amount) {
  const locale = currentLang() === 'bn' ? 'bn-BD' : 'en-IN';
  const digits = Number.isInteger(amount) ? 0 : 2;
  const key = `${locale}/${digits}`;
  if (!moneyFormats[key]) moneyFormats[key] = new Intl.NumberFormat(locale, { minimumFractionDigits: digits, maximumFractionDigits: digits });
  return moneyFormats[key].format(amount);
}

export function money(amount) {
  // Missing, empty and not-a-number amounts (a sum with a missing term) all show as 0.
  return '৳ ' + moneyText(roundMoney(Number(amount) || 0));
}

const STATUS = {
  occupied: ['ভাড়াকৃত', 'Occupied', 'busy'],
  available: ['খালি', 'Available', 'ok'],
  maintenance: ['মেরামত', 'Maintenance', 'warn'],
  active: ['সক্রিয়', 'Active', 'ok'],
  ended: ['শেষ', 'Ended', 'busy'],
  open: ['চলমান', 'Open', 'warn'],
  done: ['সম্পন্ন', 'Done', 'ok'],
  due: ['বকেয়া', 'Due', 'warn'],
  part: ['আংশিক', 'Part paid', 'part'],
  paid: ['পরিশোধিত', 'Paid', 'ok']
};

// Own members only, so that a code such as "constructor" is just an unknown code.
function statusEntry(code) {
  return hasOwn(STATUS, code) ? STATUS[code] : null;
}

export function statusLabel(code) {
  const entry = statusEntry(code);
  return entry ? tr(entry[0], entry[1]) : String(code);
}

export function statusClass(code) {
  const entry = statusEntry(code);
  return entry ? entry[2] : 'busy';
}
