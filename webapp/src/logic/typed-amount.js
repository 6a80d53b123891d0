/*
 * Amounts as people type them: "১২,০০০", "1,20,000", "12,000", "৳১২০০০", "Tk 500", "12000 টাকা",
 * "12000/-". Bengali and Latin digits; thousands grouped the international way (12,345,678) or the
 * South Asian way (1,23,45,678); a point and at most two digits of paisa; a currency sign or word
 * before or after the figure, a closing "/-" (or "/="), blanks around them. Anything else is
 * refused with the reason, never read as some other number: JavaScript's own reading would take
 * "0x10" as 16 and "1e4" as 10000.
 *
 * `readTypedAmount(text)` gives { paisa } (a whole number; empty text is 0) or { problem }, the key
 * of the reason in PROBLEMS of checks.js. `figurePaisa(figure)` reads a bare figure with its
 * commas ("1,500", "2.5") the same way, or gives null.
 */
import { westernDigits } from './digits.js';

// Above a lakh crore taka a figure is a slip of the keyboard, and paisa stay exact integers.
export const LARGEST_TAKA = 1e12 - 1;

const CURRENCY = '(?:৳|tk\\.?|taka|টাকা|bdt)';
const BEFORE = new RegExp(`^${CURRENCY}\\s*`, 'i');
const WORD_AFTER = new RegExp(`\\s*${CURRENCY}$`, 'i');
const CLOSING = /\s*\/\s*[-=]$/;
const MINUS = /^[-\u2212]\s*/;

const INTERNATIONAL = /^\d{1,3}(?:,\d{3})+$/;
const SOUTH_ASIAN = /^\d{1,2}(?:,\d{2})*,\d{3}$/;

function wholePart(text) {
  if (/^\d*$/.test(text)) return { digits: text };
  if (/\s/.test(text)) return { problem: 'amountSpace' };
  return INTERNATIONAL.test(text) || SOUTH_ASIAN.test(text) ? { digits: text.replaceAll(',', '') } : { problem: 'amountComma' };
}

// A figure of digits, commas and points (already in Latin digits) as paisa, or the reason it is none.
function readFigure(figure) {
  if (!/\d/.test(figure)) return { problem: 'notANumber' };
  const parts = figure.split('.');
  if (parts.length > 2) return { problem: 'amountPoints' };
  const [whole, fraction = ''] = parts;
  if (/[,\s]/.test(fraction)) return { problem: /,/.test(fraction) ? 'amountComma' : 'amountSpace' };
  const read = wholePart(whole);
  if (read.problem) return read;
  if (fraction.length > 2) return { problem: 'amountPaisa' };
  if (Number(read.digits || 0) > LARGEST_TAKA) return { problem: 'amountTooLarge' };
  return { paisa: Number(read.digits || 0) * 100 + Number(fraction.padEnd(2, '0')) };
}

// Takes a currency word and a closing "/-" off the end, in either order, each at most once.
function withoutEndings(text) {
  return CLOSING.test(text)
    ? text.replace(CLOSING, '').replace(WORD_AFTER, '')
    : text.replace(WORD_AFTER, '').replace(CLOSING, '');
}

export function readTypedAmount(text) {
  let rest = westernDigits(text === undefined || text === null ? '' : text).trim();
  if (rest === '') return { paisa: 0 };
  rest = withoutEndings(rest.replace(BEFORE, ''));
  // A minus sign before or after the currency: "-৳500", "৳-500".
  const negative = MINUS.test(rest);
  if (negative) rest = rest.replace(MINUS, '').replace(BEFORE, '');
  if (/[^\d,.\s]/.test(rest)) return { problem: 'amountLetters' };
  const read = readFigure(rest);
  if (read.problem) return read;
  return negative && read.paisa > 0 ? { problem: 'negative' } : read;
}

export function figurePaisa(figure) {
  const read = readFigure(westernDigits(figure));
  return read.problem ? null : read.paisa;
}
