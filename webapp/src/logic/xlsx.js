// Tables as an Excel workbook (.xlsx), the SpreadsheetML parts written here and zipped by fflate.
// Unlike a CSV file, whose cells a spreadsheet guesses at (01711000001 becomes 1711000001, a 17-digit
// NID 1.98526945123457E+16, Bengali mojibake under the wrong character set), every cell says what it
// is: texts are shared strings, amounts numbers, dates day numbers shown as 2026-12-05 (months stay
// text, see xlsx-cells.js). No cell holds a formula, so a text starting with "=" stays the text it is.
import { zipSync, strToU8 } from 'fflate';
import { cellValue, xmlText } from './xlsx-cells.js';

export const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

const XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const MAIN_NS = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const REL_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const PACKAGE_REL_NS = 'http://schemas.openxmlformats.org/package/2006/relationships';
const OFFICE_TYPE = 'application/vnd.openxmlformats-officedocument';

// Cell formats by position in styles.xml: 0 plain, then these.
const STYLE = { date: 1, header: 2, lines: 3 };

const STYLES = `${XML_HEAD}<styleSheet xmlns="${MAIN_NS}">`
  + '<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/></numFmts>'
  + '<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font><font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>'
  + '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
  + '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
  + '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
  + '<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
  + '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
  + '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>'
  + '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment vertical="top" wrapText="1"/></xf></cellXfs>'
  + '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
  + '</styleSheet>';

// The file's name: what it holds and the day it was taken, as `payments-2026-12-15.xlsx`.
export function xlsxFileName(what, day) {
  return `${what}-${day}.xlsx`;
}

// A column's letters: 0 → A, 25 → Z, 26 → AA.
export function columnName(index) {
  let name = '';
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) name = String.fromCharCode(65 + ((n - 1) % 26)) + name;
  return name;
}

// A sheet's name as Excel allows it: at most 31 characters, none of []:*?/\ nor what XML cannot
// hold, no apostrophe at either end, not empty, and not the name of an earlier sheet.
export function sheetName(wanted, taken) {
  const base = String(wanted ?? '').replace(/[\0-\x1F[\]:*?/\\\uD800-\uDFFF\uFFFE\uFFFF]/gu, ' ').replace(/^'+|'+$/g, '').trim().slice(0, 31) || 'Sheet';
  let name = base;
  for (let n = 2; taken.has(name.toLowerCase()); n++) name = `${base.slice(0, 31 - String(n).length - 3)} (${n})`;
  taken.add(name.toLowerCase());
  return name;
}

// Every text of the workbook once, cells naming it by its index.
function sharedStrings() {
  const index = new Map();
  const list = [];
  let uses = 0;
  return {
    of(text) {
      uses += 1;
      let at = index.get(text);
      if (at === undefined) {
        at = list.length;
        index.set(text, at);
        list.push(text);
      }
      return at;
    },
    xml() {
      const items = list.map((text) => {
        const escaped = xmlText(text);
        return /^\s|\s$/.test(escaped) ? `<si><t xml:space="preserve">${escaped}</t></si>` : `<si><t>${escaped}</t></si>`;
      });
      return `${XML_HEAD}<sst xmlns="${MAIN_NS}" count="${uses}" uniqueCount="${list.length}">${items.join('')}</sst>`;
    }
  };
}

// A column wide enough for its longest value, within reason.
const width = (characters) => Math.min(60, Math.max(8, characters + 2));

// The characters a text shows on its longest line.
const longestLine = (text) => (text.includes('\n') ? Math.max(...text.split('\n').map((line) => line.length)) : text.length);

// One sheet: the header row (bold, kept in view while scrolling) and a row per table row, each value
// as its column's kind makes it. Each row's cells are joined at once, so that their many small
// texts are let go young.
function sheetXml(kinds, rows, strings) {
  const letters = kinds.map((_, i) => columnName(i));
  const widest = kinds.map(() => 0);
  const lines = [];
  for (let r = 0; r < rows.length; r++) {
    const row = rows[r];
    const at = r + 1;
    const cells = [];
    for (let c = 0; c < kinds.length; c++) {
      const cell = cellValue(r === 0 ? 'text' : kinds[c], row[c]);
      if (cell === null) continue;
      let shown;
      if (cell.text !== undefined) {
        shown = longestLine(cell.text);
        const style = r === 0 ? STYLE.header : shown < cell.text.length ? STYLE.lines : 0;
        cells.push(`<c r="${letters[c]}${at}"${style ? ` s="${style}"` : ''} t="s"><v>${strings.of(cell.text)}</v></c>`);
      } else if (cell.style === 'date') {
        shown = 10;
        cells.push(`<c r="${letters[c]}${at}" s="${STYLE.date}"><v>${cell.number}</v></c>`);
      } else {
        shown = String(cell.number).length;
        cells.push(`<c r="${letters[c]}${at}"><v>${cell.number}</v></c>`);
      }
      if (shown > widest[c]) widest[c] = shown;
    }
    lines.push(`<row r="${at}">${cells.join('')}</row>`);
  }
  const cols = kinds.length
    ? `<cols>${widest.map((most, i) => `<col min="${i + 1}" max="${i + 1}" width="${width(most)}" customWidth="1"/>`).join('')}</cols>` : '';
  const frozen = '<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView></sheetViews>';
  return `${XML_HEAD}<worksheet xmlns="${MAIN_NS}" xmlns:r="${REL_NS}">${rows.length > 1 ? frozen : ''}`
    + `<sheetFormatPr defaultRowHeight="15"/>${cols}<sheetData>${lines.join('')}</sheetData></worksheet>`;
}

// `sheets`: [{ name, kinds, rows }], rows with the header row first, `kinds` naming each column's
// kind (see xlsx-cells.js). Gives the workbook's bytes.
export function xlsxBytes(sheets) {
  const strings = sharedStrings();
  const taken = new Set();
  const parts = {};
  const entries = sheets.map(({ name, kinds, rows }, i) => {
    parts[`xl/worksheets/sheet${i + 1}.xml`] = sheetXml(kinds, rows, strings);
    return { file: `sheet${i + 1}.xml`, name: sheetName(name, taken), id: `rId${i + 1}` };
  });
  const more = entries.length;
  const files = {
    '[Content_Types].xml': `${XML_HEAD}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">`
      + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      + '<Default Extension="xml" ContentType="application/xml"/>'
      + `<Override PartName="/xl/workbook.xml" ContentType="${OFFICE_TYPE}.spreadsheetml.sheet.main+xml"/>`
      + entries.map(({ file }) => `<Override PartName="/xl/worksheets/${file}" ContentType="${OFFICE_TYPE}.spreadsheetml.worksheet+xml"/>`).join('')
      + `<Override PartName="/xl/styles.xml" ContentType="${OFFICE_TYPE}.spreadsheetml.styles+xml"/>`
      + `<Override PartName="/xl/sharedStrings.xml" ContentType="${OFFICE_TYPE}.spreadsheetml.sharedStrings+xml"/>`
      + '</Types>',
    '_rels/.rels': `${XML_HEAD}<Relationships xmlns="${PACKAGE_REL_NS}">`
      + `<Relationship Id="rId1" Type="${REL_NS}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
    'xl/workbook.xml': `${XML_HEAD}<workbook xmlns="${MAIN_NS}" xmlns:r="${REL_NS}"><bookViews><workbookView/></bookViews><sheets>`
      + entries.map(({ name, id }, i) => `<sheet name="${xmlText(name)}" sheetId="${i + 1}" r:id="${id}"/>`).join('')
      + '</sheets></workbook>',
    'xl/_rels/workbook.xml.rels': `${XML_HEAD}<Relationships xmlns="${PACKAGE_REL_NS}">`
      + entries.map(({ file, id }) => `<Relationship Id="${id}" Type="${REL_NS}/worksheet" Target="worksheets/${file}"/>`).join('')
      + `<Relationship Id="rId${more + 1}" Type="${REL_NS}/styles" Target="styles.xml"/>`
      + `<Relationship Id="rId${more + 2}" Type="${REL_NS}/sharedStrings" Target="sharedStrings.xml"/></Relationships>`,
    'xl/styles.xml': STYLES,
    'xl/sharedStrings.xml': strings.xml(),
    ...parts
  };
  const zipped = {};
  for (const [path, text] of Object.entries(files)) zipped[path] = strToU8(text);
  return zipSync(zipped, { level: 1 });
}
