// The columns each list is downloaded with: headers in the page's language, amounts as numbers,
// dates and months as stored, each column's kind for a workbook, and the statement month by month.
import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { EXPORTS, exportSheet, exportTable, statementSheet, statementTable } from '../../webapp/src/logic/export-columns.js';
import { LISTS } from '../../webapp/src/logic/list-fields.js';
import { ledger } from '../../webapp/src/logic/ledger.js';
import { duesList, rentStatusRows } from '../../webapp/src/logic/reports.js';
import { useLang } from '../../webapp/src/logic/language.js';

afterEach(() => useLang('bn'));

const header = (key) => exportTable(key, [])[0];

test('every searchable list can be downloaded, with a file name of its own and a header per column', () => {
  const searchable = Object.keys(LISTS).filter((key) => LISTS[key].texts);
  assert.deepEqual(searchable.filter((key) => !EXPORTS[key]), []);
  const files = Object.values(EXPORTS).map((entry) => entry.file);
  assert.equal(new Set(files).size, files.length);
  for (const file of files) assert.match(file, /^[a-z-]+$/);
});

test('headers follow the page\'s language', () => {
  const cases = [
    ['bn', 'expenses', ['তারিখ', 'ধরন', 'বিবরণ', 'টাকা', 'পদ্ধতি', 'নোট']],
    ['en', 'expenses', ['Date', 'Category', 'Description', 'Amount', 'Method', 'Note']],
    ['bn', 'dues', ['ভাড়াটিয়া', 'ইউনিট', 'চুক্তি নম্বর', 'বকেয়া মাস', 'প্রথম বকেয়া মাস', 'শেষ বকেয়া মাস', 'আগের জের বাকি', 'বকেয়া']],
    ['en', 'notices', ['Date', 'Title', 'Notice']]
  ];
  for (const [lang, key, headers] of cases) {
    useLang(lang);
    assert.deepEqual(header(key), headers, `${lang} ${key}`);
  }
});

test('rows: stored texts and dates as they are, amounts as numbers, statuses by their labels', () => {
  useLang('en');
  const payment = {
    id: 'RC-9', serial: 12, tenant: 'রহিম', unit: 'A-1', month: '2026-12', date: '2026-12-05',
    rent: 12000, service: '1000', utility: '', other: 'x', discount: 500, paid: 11500, method: 'বিকাশ', note: '=cmd'
  };
  const cases = [
    ['payments', [payment], undefined,
      [12, '2026-12', 'রহিম', 'A-1', '2026-12-05', 12000, 1000, 0, 0, 500, 12500, 11500, 'বিকাশ', '=cmd']],
    ['payments', [{ ...payment, serial: undefined }], undefined,
      ['RC-9', '2026-12', 'রহিম', 'A-1', '2026-12-05', 12000, 1000, 0, 0, 500, 12500, 11500, 'বিকাশ', '=cmd']],
    ['maintenance', [{ date: '2026-11-02', unit: 'B-2', category: 'প্লাম্বিং', issue: 'Leak', cost: 800, status: 'waiting', assigned: 'Karim' }], undefined,
      ['2026-11-02', 'B-2', 'প্লাম্বিং', 'Leak', 800, 'Karim', 'Open', undefined]],
    ['units', [{ unit: 'A-1', rent: 12000, status: 'occupied' }], undefined,
      [undefined, 'A-1', undefined, undefined, 12000, 0, 'Occupied', undefined, undefined]],
    ['utilities', [{ month: '2026-10', electric: 1250, gas: 450, water: 100, service: 1000 }], undefined,
      ['2026-10', undefined, undefined, 1250, 450, 100, 1000, 0, 2800, undefined]],
    ['utilities', [{ month: '2026-10', electric: 0.1, gas: 0.2, water: 0, service: 0, other: 0 }], undefined,
      ['2026-10', undefined, undefined, 0.1, 0.2, 0, 0, 0, 0.3, undefined]],
    ['payments', [{ ...payment, rent: 5000.10, service: 100.01, other: 0, discount: 0.01 }], undefined,
      [12, '2026-12', 'রহিম', 'A-1', '2026-12-05', 5000.10, 100.01, 0, 0, 0.01, 5100.1, 11500, 'বিকাশ', '=cmd']],
    ['visitors', [null], undefined, Array(8).fill(undefined)]
  ];
  for (const [key, listed, extra, row] of cases) assert.deepEqual(exportTable(key, listed, extra)[1], row, key);
  const [, tenantRow] = exportTable('tenants', [{ id: 'T-1', name: 'করিম', phone: '01711000101' }], (tenant) => `unit of ${tenant.id}`);
  assert.deepEqual(tenantRow.slice(0, 5), ['করিম', '01711000101', undefined, undefined, 'unit of T-1']);
});

const DOC = {
  leases: [
    { id: 'L-1', agreementNo: 'AGR-1', tenantId: 'T-1', tenant: 'রহিম', unit: 'A-1', start: '2026-08-01', end: '', monthlyRent: 10000, serviceCharge: 500, status: 'active' },
    { id: 'L-2', agreementNo: 'AGR-2', tenantId: 'T-2', tenant: 'Karim', unit: 'A-2', start: '2026-10-01', end: '', monthlyRent: 8000, serviceCharge: 0, status: 'active' }
  ],
  utilities: [{ tenantId: 'T-1', unit: 'A-1', month: '2026-09', electric: 300, gas: 0, water: 0, service: 500, other: 0 }],
  payments: [
    { id: 'RC-1', serial: 1, tenantId: 'T-1', unit: 'A-1', month: '2026-08', date: '2026-08-05', paid: 10500, method: 'নগদ', other: 0, discount: 0 },
    { id: 'RC-2', serial: 2, tenantId: 'T-1', unit: 'A-1', month: '2026-09', date: '2026-09-05', paid: 5000, method: 'বিকাশ', other: 0, discount: 200 },
    { id: 'RC-3', serial: 3, tenantId: 'T-2', unit: 'A-2', month: '2026-10', date: '2026-10-02', paid: 8000, method: 'নগদ', other: 0, discount: 0 }
  ]
};

test('the dashboard\'s rent status and the dues as the lists hold them', () => {
  useLang('en');
  const accounts = ledger(DOC, '2026-10');
  const status = rentStatusRows(DOC.leases, accounts, '2026-10');
  assert.deepEqual(exportTable('rentStatus', status).slice(1), [
    ['রহিম', 'A-1', 'AGR-1', 10500, 'Due', 16100],
    ['Karim', 'A-2', 'AGR-2', 8000, 'Paid', 0]
  ]);
  assert.deepEqual(exportTable('dues', duesList(accounts)).slice(1), [['রহিম', 'A-1', 'AGR-1', 2, '2026-09', '2026-10', 0, 16100]]);
});

test('a statement: a row per month with its charges, payments and running balance', () => {
  useLang('en');
  const table = statementTable([ledger(DOC, '2026-10').get('L-1')]);
  assert.deepEqual(table, [
    ['Agreement no.', 'Tenant', 'Unit', 'Month', 'Rent + service', 'Utility', 'Other − discount', 'Total bill', 'Paid',
      'Settled from deposit and advance', 'Unpaid of the month', 'Balance', 'Payments (date • receipt • method • amount)'],
    ['AGR-1', 'রহিম', 'A-1', '2026-08', 10500, 0, 0, 10500, 10500, 0, 0, 0, '2026-08-05 • Receipt 1 • নগদ • 10500'],
    ['AGR-1', 'রহিম', 'A-1', '2026-09', 10500, 300, -200, 10600, 5000, 0, 5600, 5600, '2026-09-05 • Receipt 2 • বিকাশ • 5000'],
    ['AGR-1', 'রহিম', 'A-1', '2026-10', 10500, 0, 0, 10500, 0, 0, 10500, 16100, '']
  ]);
  // With several buildings, each lease's building stands before its unit.
  const named = statementTable([ledger(DOC, '2026-08').get('L-1')], () => 'North');
  assert.deepEqual([named[0].slice(0, 4), named[1].slice(0, 4)], [['Agreement no.', 'Tenant', 'Building', 'Unit'], ['AGR-1', 'রহিম', 'North', 'A-1']]);
});

test('with several buildings every list but the units\' gains a building column first', () => {
  useLang('en');
  const buildingOf = (record) => (record.unitId === 'U-S' ? 'Shapla' : 'Nila');
  const [header, row] = exportTable('payments', [{ unit: '1A', unitId: 'U-S', paid: 5 }], undefined, buildingOf);
  assert.deepEqual([header.slice(0, 2), row.slice(0, 1)], [['Building', 'Receipt'], ['Shapla']]);
  assert.equal(exportTable('units', [{ unit: '1A' }], undefined, buildingOf)[0][0], 'Property');
  assert.equal(exportTable('payments', [{ unit: '1A' }])[0][0], 'Receipt', 'one building: no column');
});

test('a workbook\'s kinds: amounts and counts numbers, dates and months as such, every other column text', () => {
  useLang('en');
  // Per list, the columns that are not text; phones, ID, receipt, agreement and unit numbers are among the rest.
  const notText = {
    units: { 'Monthly rent': 'number', 'Service charge': 'number' },
    tenants: { 'Date of birth': 'date' },
    leases: { 'Start date': 'date', 'End date': 'date', 'Move-out date': 'date', 'Monthly rent': 'number', 'Service charge': 'number',
      Deposit: 'number', Advance: 'number', 'Due day': 'number' },
    payments: { 'Rent month': 'month', 'Payment date': 'date', Rent: 'number', Service: 'number', Utility: 'number', Other: 'number',
      Discount: 'number', 'Total bill': 'number', Paid: 'number' },
    utilities: { Month: 'month', Electricity: 'number', Gas: 'number', Water: 'number', 'Service charge': 'number', Other: 'number', Total: 'number' },
    vehicles: {},
    maintenance: { Date: 'date', Cost: 'number' },
    visitors: { Date: 'date' },
    expenses: { Date: 'date', Amount: 'number' },
    notices: { Date: 'date' },
    rentStatus: { Monthly: 'number', Owed: 'number' },
    dues: { 'Months owed': 'number', 'First month owed': 'month', 'Last month owed': 'month', 'Brought forward, unpaid': 'number', Owed: 'number' }
  };
  assert.deepEqual(Object.keys(notText).sort(), Object.keys(EXPORTS).sort());
  const kinds = ({ rows, kinds: list }) => Object.fromEntries(rows[0].map((header, i) => [header, list[i]]).filter(([, kind]) => kind !== 'text'));
  for (const key of Object.keys(EXPORTS)) {
    const sheet = exportSheet(key, [], undefined, () => 'North');
    assert.equal(sheet.kinds.length, sheet.rows[0].length, key);
    assert.deepEqual(kinds(sheet), notText[key], key);
    assert.match(sheet.name, /^[A-Z][A-Za-z &]+$/, key);
  }
  assert.deepEqual(kinds(statementSheet([], () => 'North')), { Month: 'month', 'Rent + service': 'number', Utility: 'number',
    'Other − discount': 'number', 'Total bill': 'number', Paid: 'number', 'Settled from deposit and advance': 'number',
    'Unpaid of the month': 'number', Balance: 'number' });
  useLang('bn');
  assert.deepEqual([exportSheet('payments', []).name, statementSheet([]).name], ['ভাড়া আদায় ও রসিদ', 'ভাড়ার বিবরণী']);
});
