// CSV files as spreadsheets read them: quoting, formula-looking texts kept as text, Bengali,
// numbers, and the byte-order mark and line ends of the whole file; each file read back with a
// real CSV parser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from 'csv-parse/sync';
import { csvCell, csvFileName, csvText, fileNamePart } from '../../webapp/src/logic/csv.js';

test('each value becomes one field: texts quoted, formula starts made text, numbers bare', () => {
  const cases = [
    ['plain', '"plain"'],
    ['a, b', '"a, b"'],
    ['say "hi"', '"say ""hi"""'],
    ['line 1\nline 2', '"line 1\nline 2"'],
    ['line 1\r\nline 2', '"line 1\r\nline 2"'],
    ['রহিম উদ্দিন, ঢাকা', '"রহিম উদ্দিন, ঢাকা"'],
    ['=HYPERLINK("http://x","y")', '"\'=HYPERLINK(""http://x"",""y"")"'],
    ['+8801711000101', '"\'+8801711000101"'],
    ['-2+3', '"\'-2+3"'],
    ['−5', '"\'−5"'],
    ['@SUM(A1)', '"\'@SUM(A1)"'],
    ['\t=1+1', '"\'\t=1+1"'],
    ['\r=1+1', '"\'\r=1+1"'],
    ['a=1', '"a=1"'],
    [' =1', '" =1"'],
    ['2026-12-15', '"2026-12-15"'],
    ['', '""'],
    [undefined, '""'],
    [null, '""'],
    [12000, '12000'],
    [-500, '-500'],
    [0, '0'],
    [-0, '0'],
    [1250.5, '1250.5'],
    [0.1 + 0.2, '0.3'],
    [5000.10 + 100.01 - 5100.11, '0'],
    [NaN, ''],
    [Infinity, ''],
    [7n, '"7"'],
    [true, '"true"']
  ];
  for (const [value, field] of cases) assert.equal(csvCell(value), field, String(value));
});

test('a file: byte-order mark, one line per row ending in CRLF, read back cell for cell', () => {
  const rows = [
    ['ভাড়াটিয়া', 'মাস', 'আদায়', 'নোট'],
    ['রহিম, "বড়"', '2026-12', 12000, '=1+1'],
    ['করিম', '2026-11', -250.75, 'দুই\nলাইন'],
    ['', '', 0, null]
  ];
  const text = csvText(rows);
  assert.equal(text[0], '\uFEFF');
  assert.equal(Buffer.from(text, 'utf8').subarray(0, 3).toString('hex'), 'efbbbf');
  assert.ok(text.endsWith('0,""\r\n'));
  assert.deepEqual(parse(text, { bom: true }), [
    ['ভাড়াটিয়া', 'মাস', 'আদায়', 'নোট'],
    ['রহিম, "বড়"', '2026-12', '12000', "'=1+1"],
    ['করিম', '2026-11', '-250.75', 'দুই\nলাইন'],
    ['', '', '0', '']
  ]);
  assert.equal(csvText([['a']]), '\uFEFF"a"\r\n');
});

test('file names: what the file holds and the day, record numbers in Latin letters only', () => {
  assert.equal(csvFileName('payments', '2026-12-15'), 'payments-2026-12-15.csv');
  const cases = [
    ['AGR-2026-001', 'AGR-2026-001'],
    ['T-001', 'T-001'],
    ['চুক্তি ১', ''],
    ['AGR/2026 ০০১', 'AGR2026'],
    ['-x-', 'x'],
    ['../../etc', 'etc'],
    [undefined, ''],
    [42, '42']
  ];
  for (const [text, part] of cases) assert.equal(fileNamePart(text), part, String(text));
});
