// The CSV and Excel downloads of a list: every row that the list's search and filter keep, on all
// its pages, with the columns of logic/export-columns.js. What each list keeps is noted as it is drawn, so the
// file holds exactly what the list shows page by page.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { today } from '../logic/dates.js';
import { csvFileName, csvText } from '../logic/csv.js';
import { XLSX_TYPE, xlsxBytes, xlsxFileName } from '../logic/xlsx.js';
import { EXPORTS, exportSheet } from '../logic/export-columns.js';
import { downloadFile } from './download-file.js';
import { buildingOf, severalBuildings } from '../store/building-choice.js';
import { buildingName } from '../logic/buildings.js';
import { leaseByTenant } from '../store/document.js';

// The building each row of a list is in: the rows of the dashboard and the dues are leases' rows,
// a tenant is where their active lease is, expenses and notices name their own.
function rowBuilding(key) {
  if (key === 'rentStatus' || key === 'dues') return (row) => (row.lease ? buildingOf(row.lease) : '');
  if (key === 'tenants') return (tenant) => { const lease = leaseByTenant(tenant.id); return lease ? buildingOf(lease) : ''; };
  if (key === 'expenses' || key === 'notices') return (record) => buildingName(record.property);
  return (record) => buildingOf(record);
}

const drawn = {};

// `kept` in the list's order; `extra` gives a further value of a record that lives elsewhere.
export function noteKept(key, kept, extra) {
  drawn[key] = { kept, extra };
}

// The CSV button (`id`) and the Excel button (`id` + "Excel") of a list's search bar.
export function exportButton(id, key) {
  if (!EXPORTS[key]) return '';
  return html`
    <button class="ghost mini listExport" id="${id}" data-listexport="${key}"
      title="${tr('এই খোঁজ ও বাছাইয়ে পাওয়া সব সারি, সব পৃষ্ঠার, CSV ফাইলে (Excel/LibreOffice)', 'Every row this search and filter keep, all pages, as a CSV file (Excel/LibreOffice)')}">⬇ CSV</button>
    <button class="ghost mini listExport" id="${id}Excel" data-listxlsx="${key}"
      title="${tr('এই খোঁজ ও বাছাইয়ে পাওয়া সব সারি, সব পৃষ্ঠার, Excel ফাইলে (.xlsx): মোবাইল ও পরিচয়পত্র নম্বর লেখা হিসেবে, টাকা সংখ্যা হিসেবে, তারিখ তারিখ হিসেবে', 'Every row this search and filter keep, all pages, as an Excel workbook (.xlsx): phone and ID numbers as text, amounts as numbers, dates as dates')}">⬇ Excel</button>`;
}

// A table (header row first) downloaded as `what-YYYY-MM-DD.csv`.
export function downloadCsv(what, rows) {
  downloadFile([csvText(rows)], 'text/csv;charset=utf-8', csvFileName(what, today()));
}

// A sheet ({ name, kinds, rows }) downloaded as the workbook `what-YYYY-MM-DD.xlsx`.
export function downloadXlsx(what, sheet) {
  downloadFile([xlsxBytes([sheet])], XLSX_TYPE, xlsxFileName(what, today()));
}

// The sheet of a list as it was last drawn, or null before it was drawn.
function listSheet(key) {
  const shown = drawn[key];
  return shown ? exportSheet(key, shown.kept, shown.extra, severalBuildings() ? rowBuilding(key) : null) : null;
}

function downloadListCsv(button) {
  const key = button.dataset.listexport;
  const sheet = listSheet(key);
  if (sheet) downloadCsv(EXPORTS[key].file, sheet.rows);
}

function downloadListXlsx(button) {
  const key = button.dataset.listxlsx;
  const sheet = listSheet(key);
  if (sheet) downloadXlsx(EXPORTS[key].file, sheet);
}

export const listExportWiring = {
  actions: [
    ['data-listexport', downloadListCsv],
    ['data-listxlsx', downloadListXlsx]
  ]
};
