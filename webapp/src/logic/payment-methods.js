// How money was paid. A payment or expense keeps the method as the Bengali word the form has always
// stored; the page shows it in its own language, and a method it does not know as it was typed.
import { tr } from './language.js';
import { hasOwn } from './values.js';

export const PAYMENT_METHODS = ['নগদ', 'বিকাশ', 'নগদ মোবাইল', 'ব্যাংক', 'কার্ড'];
export const EXPENSE_METHODS = ['নগদ', 'বিকাশ', 'ব্যাংক'];

// Stored word: its Bengali and English names. "নগদ" alone is cash; the mobile wallet Nagad is stored
// as "নগদ মোবাইল".
const NAMES = {
  'নগদ': ['নগদ', 'Cash'],
  'বিকাশ': ['বিকাশ', 'bKash'],
  'নগদ মোবাইল': ['নগদ (মোবাইল)', 'Nagad'],
  'ব্যাংক': ['ব্যাংক', 'Bank'],
  'কার্ড': ['কার্ড', 'Card']
};

function names(stored) {
  return typeof stored === 'string' && hasOwn(NAMES, stored.trim()) ? NAMES[stored.trim()] : null;
}

export function methodText(stored) {
  const known = names(stored);
  if (known) return tr(known[0], known[1]);
  return stored === undefined || stored === null ? '' : String(stored);
}

// What a search finds a method by: the stored word and its name in either language.
export function methodSearchTexts(stored) {
  const known = names(stored);
  return known ? [stored, ...known] : [stored];
}
