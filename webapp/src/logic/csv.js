// Tables as CSV text that Excel and LibreOffice open with Bengali intact: UTF-8 with a byte-order
// mark (without it Excel reads the bytes as the PC's own code page), every text quoted, numbers bare
// so that they stay numbers, and lines ending in CRLF.
import { roundMoney } from './money.js';

const BOM = '\uFEFF';

// A spreadsheet runs a cell that starts with one of these as a formula (tab and carriage return
// are stripped first by some of them): a record's text could then compute, or reach the network.
const FORMULA_START = /^[=+\-\u2212@\t\r]/;

// One value as a field. A text that would start a formula gets an apostrophe in front, which the
// spreadsheet shows, and keeps it text. Numbers are amounts and counts: rounded to paisa, so that a
// sum's binary fraction (0.30000000000000004) never reaches the sheet.
export function csvCell(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? String(roundMoney(value)) : '';
  if (value === undefined || value === null) return '""';
  const text = String(value);
  const safe = FORMULA_START.test(text) ? "'" + text : text;
  return '"' + safe.replaceAll('"', '""') + '"';
}

// Rows of values (the header row first) as the whole file's text.
export function csvText(rows) {
  return BOM + rows.map((row) => row.map(csvCell).join(',')).join('\r\n') + '\r\n';
}

// The file's name: what it holds and the day it was taken, as `payments-2026-12-15.csv`.
export function csvFileName(what, day) {
  return `${what}-${day}.csv`;
}

// A record's number as part of a file name: Latin letters, digits and inner dashes only, so the name
// is the same on every system ("AGR-2026-001"; "চুক্তি ১" gives nothing).
export function fileNamePart(text) {
  return String(text === undefined || text === null ? '' : text).replace(/[^0-9A-Za-z-]+/g, '').replace(/^-+|-+$/g, '');
}
