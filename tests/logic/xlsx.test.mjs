// Excel workbooks: each cell as its column's kind makes it (phones and ID numbers text, amounts
// numbers, dates day numbers with a date format), texts escaped and cleaned for XML and read back as
// typed, and the package's parts in place. The bytes are unzipped with fflate and the XML read here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { strFromU8, unzipSync } from 'fflate';
import { cellValue, dateNumber, xmlText } from '../../webapp/src/logic/xlsx-cells.js';
import { columnName, sheetName, xlsxBytes, xlsxFileName } from '../../webapp/src/logic/xlsx.js';

const entity = { amp: '&', lt: '<', gt: '>', quot: '"' };
// A cell's text as a spreadsheet reads it: entities, then the _xHHHH_ escapes, left to right.
const readText = (xml) => xml.replace(/&(amp|lt|gt|quot);/g, (_, name) => entity[name])
  .replace(/_x([0-9A-Fa-f]{4})_/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

// The workbook's parts, its sheets' names and, per sheet, its cells by reference as
// { type: 'text' | 'number', value, style }.
function readWorkbook(bytes) {
  const parts = Object.fromEntries(Object.entries(unzipSync(bytes)).map(([path, data]) => [path, strFromU8(data)]));
  const strings = [...parts['xl/sharedStrings.xml'].matchAll(/<si><t(?: xml:space="preserve")?>([^<]*)<\/t><\/si>/g)].map(([, text]) => readText(text));
  const names = [...parts['xl/workbook.xml'].matchAll(/<sheet name="([^"]*)"/g)].map(([, name]) => readText(name));
  const sheets = names.map((_, i) => Object.fromEntries([...parts[`xl/worksheets/sheet${i + 1}.xml`]
    .matchAll(/<c r="([A-Z]+\d+)"(?: s="(\d+)")?( t="s")?><v>([^<]*)<\/v><\/c>/g)]
    .map(([, ref, style, shared, value]) => [ref, shared
      ? { type: 'text', value: strings[Number(value)], style: Number(style || 0) }
      : { type: 'number', value: Number(value), style: Number(style || 0) }])));
  return { parts, names, sheets };
}

test('a value becomes the cell its column\'s kind makes it; what does not fit the kind stays text', () => {
  const cases = [
    ['text', '01711000001', { text: '01711000001' }],
    ['text', '19852694512345678', { text: '19852694512345678' }],
    ['text', 12, { text: '12' }],
    ['text', '=HYPERLINK("http://example.com")', { text: '=HYPERLINK("http://example.com")' }],
    ['number', 12000, { number: 12000 }],
    ['number', 0.1 + 0.2, { number: 0.3 }],
    ['number', -500.005, { number: -500.01 }],
    ['number', '5', { text: '5' }],
    ['number', Number.NaN, null],
    ['number', Infinity, null],
    ['date', '2026-12-05', { number: 46361, style: 'date' }],
    ['date', '2000-01-01', { number: 36526, style: 'date' }],
    ['date', '1900-03-01', { number: 61, style: 'date' }],
    ['date', '1900-02-28', { text: '1900-02-28' }],
    ['date', '2026-02-30', { text: '2026-02-30' }],
    ['date', '5 Jan', { text: '5 Jan' }],
    ['date', 46361, { text: '46361' }],
    ['month', '2026-11', { text: '2026-11' }],
    ['text', '', null],
    ['date', undefined, null],
    ['number', null, null]
  ];
  for (const [kind, value, cell] of cases) assert.deepEqual(cellValue(kind, value), cell, `${kind} ${String(value)}`);
  assert.equal(dateNumber('2024-02-29') - dateNumber('2024-02-28'), 1);
});

test('texts for XML: escaped, forbidden characters dropped, line ends kept as one, escapes kept as typed', () => {
  const cases = [
    ['a & b <c> "d"', 'a &amp; b &lt;c&gt; &quot;d&quot;'],
    ['ভাড়া ১২,০০০ ৳', 'ভাড়া ১২,০০০ ৳'],
    ['a\u0000b\u0008c\u000Bd\u001Fe\uFFFEf\uFFFF', 'abcdef'],
    ['tab\tline\nend', 'tab\tline\nend'],
    ['one\r\ntwo\rthree', 'one\ntwo\nthree'],
    ['lone \uD83D half, pair \uD83C\uDFE0, lone \uDC00', 'lone  half, pair \uD83C\uDFE0, lone '],
    ['_x0041_ and _x00e9_ and _x12_', '_x005F_x0041_ and _x005F_x00e9_ and _x12_'],
    [42, '42']
  ];
  for (const [text, xml] of cases) assert.equal(xmlText(text), xml, JSON.stringify(text));
  assert.equal(xmlText('৳'.repeat(40000)).length, 32767);
  // The cut falls inside the last whole house: its half goes.
  assert.equal(xmlText('ab' + '\uD83C\uDFE0'.repeat(20000)), 'ab' + '\uD83C\uDFE0'.repeat(16382));
});

test('sheet names as Excel allows them, column letters, file names', () => {
  const taken = new Set();
  const names = [['ভাড়া আদায় ও রসিদ', 'ভাড়া আদায় ও রসিদ'], ['a/b\\c?d*e:f[g]h', 'a b c d e f g h'],
    ["'quoted'", 'quoted'], ['x'.repeat(40), 'x'.repeat(31)], ['', 'Sheet'], [undefined, 'Sheet (2)'], ['SHEET', 'SHEET (3)'],
    ['x'.repeat(40), `${'x'.repeat(27)} (2)`]];
  for (const [wanted, name] of names) assert.equal(sheetName(wanted, taken), name, String(wanted));
  assert.deepEqual([0, 1, 25, 26, 27, 51, 52, 701, 702, 16383].map(columnName),
    ['A', 'B', 'Z', 'AA', 'AB', 'AZ', 'BA', 'ZZ', 'AAA', 'XFD']);
  assert.equal(xlsxFileName('payments', '2026-12-15'), 'payments-2026-12-15.xlsx');
});

test('a workbook: a sheet per table, bold headers, text, number and date cells, no formula anywhere', () => {
  const bytes = xlsxBytes([
    {
      name: 'ভাড়াটিয়া', kinds: ['text', 'text', 'number', 'date', 'month', 'text'],
      rows: [
        ['মোবাইল নম্বর', 'পরিচয়পত্র নম্বর', 'টাকা', 'তারিখ', 'মাস', 'নোট'],
        ['01711000001', '19852694512345678', 12000, '2026-12-05', '2026-11', '=1+2'],
        ['+8801811000102', undefined, 5100.1, '', 'x', 'line one\nline two'],
        [undefined, '', null, null, undefined, '  spaced ']
      ]
    },
    { name: 'Dues', kinds: ['text', 'number'], rows: [['Tenant', 'Owed'], ['Karim', 1400]] }
  ]);
  const { parts, names, sheets } = readWorkbook(bytes);
  assert.deepEqual(Object.keys(parts).sort(), ['[Content_Types].xml', '_rels/.rels', 'xl/_rels/workbook.xml.rels', 'xl/sharedStrings.xml',
    'xl/styles.xml', 'xl/workbook.xml', 'xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml']);
  assert.deepEqual(names, ['ভাড়াটিয়া', 'Dues']);
  const text = (value, style = 0) => ({ type: 'text', value, style });
  const number = (value, style = 0) => ({ type: 'number', value, style });
  const [header, date, lines] = [2, 1, 3];
  assert.deepEqual(sheets[0], {
    A1: text('মোবাইল নম্বর', header), B1: text('পরিচয়পত্র নম্বর', header), C1: text('টাকা', header), D1: text('তারিখ', header),
    E1: text('মাস', header), F1: text('নোট', header),
    A2: text('01711000001'), B2: text('19852694512345678'), C2: number(12000), D2: number(46361, date), E2: text('2026-11'), F2: text('=1+2'),
    A3: text('+8801811000102'), C3: number(5100.1), E3: text('x'), F3: text('line one\nline two', lines),
    F4: text('  spaced ')
  });
  assert.deepEqual(sheets[1], { A1: text('Tenant', header), B1: text('Owed', header), A2: text('Karim'), B2: number(1400) });
  assert.doesNotMatch(parts['xl/worksheets/sheet1.xml'], /<f>/);
  assert.match(parts['xl/styles.xml'], /<numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"\/>/);
  // Every part is declared with its content type, and the workbook names each sheet's part.
  for (const part of ['/xl/workbook.xml', '/xl/worksheets/sheet1.xml', '/xl/worksheets/sheet2.xml', '/xl/styles.xml', '/xl/sharedStrings.xml']) {
    assert.match(parts['[Content_Types].xml'], new RegExp(`PartName="${part.replace(/[.[\]]/g, '\\$&')}"`));
  }
  assert.match(parts['xl/_rels/workbook.xml.rels'], /Target="worksheets\/sheet2.xml"/);
});

test('any text reads back as typed, less what XML cannot hold; every part stays valid XML text', () => {
  const forbidden = /[\0-\x08\x0B\x0C\x0E-\x1F\uD800-\uDFFF\uFFFE\uFFFF]/u;
  const typed = fc.string({ unit: fc.oneof(fc.constantFrom('_', 'x', '0', '4', '1', 'A', '&', '<', '\r', '\n', ' ', '\u0000', '\uD800', 'ভা'), fc.string({ unit: 'binary', minLength: 1, maxLength: 1 }), fc.integer({ min: 0, max: 0xFFFF }).map((code) => String.fromCharCode(code))), maxLength: 40 });
  fc.assert(fc.property(fc.array(typed, { minLength: 1, maxLength: 6 }), (texts) => {
    const { parts, sheets } = readWorkbook(xlsxBytes([{ name: texts[0], kinds: texts.map(() => 'text'), rows: [texts, texts] }]));
    for (const xml of Object.values(parts)) assert.doesNotMatch(xml, forbidden);
    texts.forEach((text, c) => {
      const expected = text.replace(new RegExp(forbidden.source, 'gu'), '').replace(/\r\n?/g, '\n');
      const cell = sheets[0][`${columnName(c)}2`];
      assert.equal(cell ? cell.value : '', expected, JSON.stringify(text));
    });
  }));
});
