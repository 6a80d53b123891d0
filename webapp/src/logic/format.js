// Amounts and status codes as the page shows them in the current language.
import { currentLang, tr } from './language.js';
import { hasOwn } from './values.js';

// Making a number format costs ten times more than using one; a long list shows thousands of amounts.
const numberFormats = {};

// A number with the current language's digits and grouping: ১২,০০০ or 12,000.
export function numberText(number) {
  const locale = currentLang() === 'bn' ? 'bn-BD' : 'en-US';
  if (!numberFormats[locale]) numberFormats[locale] = new Intl.NumberFormat(locale);
  return numberFormats[locale].format(number);
}

export function money(amount) {
  // Missing, empty and not-a-number amounts (a sum with a missing term) all show as 0.
  return '৳ ' + numberText(Number(amount) || 0);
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
  paid: ['পরিশোধ', 'Paid', 'ok']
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
