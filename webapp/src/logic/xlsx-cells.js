// The values of a workbook's cells as SpreadsheetML writes them: each column has a kind that says
// what its values are ('text', 'number', 'date' or 'month'), so that a phone or an ID number stays
// text (leading zeros and all 17 digits kept), an amount is a number and a date is a date. A value
// that does not fit its column's kind (a date typed by hand as "5 Jan", from an older version) is
// kept as text, never dropped.
import { roundMoney } from './money.js';

// A cell's text may hold at most this many characters in Excel, which refuses the file otherwise.
const MOST_CHARACTERS = 32767;

// Characters XML 1.0 forbids (control characters, lone halves of surrogate pairs, U+FFFE/U+FFFF):
// no reader would open the file with one of them in it.
const NOT_IN_XML = /[\0-\x08\x0B\x0C\x0E-\x1F\uD800-\uDFFF\uFFFE\uFFFF]/gu;

// Readers take "_x0041_" in a cell's text as the escape of "A"; its underscore is escaped so that
// such a text reads back as typed.
const ESCAPE_LOOKALIKE = /_(x[0-9A-Fa-f]{4}_)/g;

// A text as it goes between tags or in an attribute: cut to the length a cell holds, forbidden
// characters gone, line ends as one "\n", and &, <, >, " as entities.
export function xmlText(value) {
  let text = String(value);
  // Cut first: a cut through a surrogate pair leaves half of it, which goes with the others.
  if (text.length > MOST_CHARACTERS) text = text.slice(0, MOST_CHARACTERS);
  text = text.replace(NOT_IN_XML, '').replace(/\r\n?/g, '\n');
  if (text.includes('_x')) text = text.replace(ESCAPE_LOOKALIKE, '_x005F_$1');
  return /[&<>"]/.test(text)
    ? text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;')
    : text;
}

const DAY_MS = 86400000;
// Day 0 of the spreadsheet calendar is 1899-12-30, so 1900-03-01 is day 61. Excel counts a
// 29 February 1900 that never was, so an earlier day would read one day off there: such a date
// stays text.
const EPOCH_MS = Date.UTC(1899, 11, 30);
const FIRST_DAY = 61;

// A day of the calendar as the spreadsheet's day number, or null when there is no such day.
function dayNumber(year, month, day) {
  const ms = Date.UTC(year, month - 1, day);
  const date = new Date(ms);
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  const number = (ms - EPOCH_MS) / DAY_MS;
  return number >= FIRST_DAY ? number : null;
}

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

// A stored date (YYYY-MM-DD) as a day number, or null.
export function dateNumber(value) {
  const match = typeof value === 'string' && DATE.exec(value);
  return match ? dayNumber(Number(match[1]), Number(match[2]), Number(match[3])) : null;
}

// What a value of a column of `kind` becomes: { number } (with `style` 'date' for a day number),
// { text }, or null for an empty cell. A month (YYYY-MM) stays text: it is no day, and as a date of
// its first day it would read as one (LibreOffice's CSV export writes 11/01/2026); as text it reads
// as stored everywhere and still sorts in order. Amounts are rounded to paisa, so that a sum's
// binary fraction (0.30000000000000004) never reaches the sheet.
export function cellValue(kind, value) {
  if (value === undefined || value === null || value === '') return null;
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return null;
    if (kind === 'number') return { number: roundMoney(value) };
  }
  if (kind === 'date') {
    const number = dateNumber(value);
    if (number !== null) return { number, style: 'date' };
  }
  return { text: String(value) };
}
