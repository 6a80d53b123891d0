// What a list's search compares: normalised texts, the words typed, which records each list keeps,
// and the page of a long list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchesWords, recordSearchText, searchText, searchWords } from '../../webapp/src/logic/search.js';
import { LISTS, keptRecords } from '../../webapp/src/logic/list-fields.js';
import { CARD_PAGE, TABLE_PAGE, pageWindow } from '../../webapp/src/logic/paging.js';

test('texts compare with one kind of digits, one case, one Unicode form, and phones without gaps', () => {
  const cases = [
    ['০১৭১১-০০০১০১', '01711000101'],
    ['01711 000 101', '01711000101'],
    ['017 (11) 000.101', '01711000101'],
    ['Rahim UDDIN', 'rahim uddin'],
    ['AGR-2025-0007', 'agr20250007'],
    ['A–1', 'a1'],
    ['ড\u09bcা', 'ড\u09bcা'],
    ['\u09dcা', 'ড\u09bcা'],
    ['র\u200d্যাব', 'র্যাব'],
    ['ভাড়াটিয়া ১২', 'ভাড়াটিয়া 12'.normalize('NFC')]
  ];
  for (const [text, compared] of cases) assert.equal(searchText(text), compared, text);
});

test('what was typed is split into words; a number with the country code is the number as stored', () => {
  const cases = [
    ['', []], ['   ', []],
    ['রহিম  A-1', ['রহিম', 'a1']],
    ['+880 1711-000101', ['01711000101']],
    ['৮৮০১৭১১০০০১০১', ['01711000101']],
    ['০১৭১১', ['01711']],
    ['Karim 12', ['karim', '12']]
  ];
  for (const [query, words] of cases) assert.deepEqual(searchWords(query), words, query);
});

test('a record matches when every word is in one of its texts, never across two', () => {
  const text = recordSearchText(['Rahim Uddin', '০১৭১১-০০০১০১', undefined, null, 42, 'A-1']);
  const cases = [
    ['rahim', true], ['RAHIM a-1', true], ['01711000101', true], ['০১৭১১ ০০০১০১', true], ['42', true],
    ['uddin01711', false], ['karim', false], ['rahim karim', false], ['', true]
  ];
  for (const [query, matched] of cases) assert.equal(matchesWords(text, searchWords(query)), matched, query);
});

test('a record\'s text made field by field reads as the fields joined and made whole', () => {
  // A field starting with a combining mark (nukta), digits at a field's end and the next one's start.
  const records = [['\u09bcড', 'য\u09bc', '০১৭১১ ', ' ০০০১'], ['Ab. 1', '(2) x', '\u200b', 7, undefined], ['ক্ষ', '১২-৩৪', null]];
  for (const values of records) {
    assert.equal(recordSearchText(values), searchText(values.map((v) => (v === undefined || v === null ? '' : String(v))).join('\u0001')), String(values));
  }
});

const keep = (key, records, { filter = '', month = '', query = '' } = {}, extra) =>
  keptRecords(LISTS[key], records, { filter, month, words: searchWords(query) },
    (record) => recordSearchText(LISTS[key].texts(record, extra ? extra(record) : undefined))).map((record) => record.id);

test('each list searches its own fields: names, phones, unit codes, ID, agreement, receipt and vehicle numbers', () => {
  const tenants = [
    { id: 'T1', name: 'রহিম', phone: '01711000101', idNo: 'NID-99', email: 'r@example.com' },
    { id: 'T2', name: 'Karim', phone: '০১৮১১-২২২৩৩৩', altPhone: '01911000000', idNo: '12345' }
  ];
  const units = { T1: 'A-1', T2: 'B-2' };
  const payments = [
    { id: 'RC-OLD', tenant: 'রহিম', unit: 'A-1', method: 'নগদ', month: '2026-08' },
    { id: 'RC-NEW', serial: 17, tenant: 'Karim', unit: 'B-2', method: 'বিকাশ', month: '2026-09' }
  ];
  const cases = [
    ['tenants', tenants, 'রহিম', ['T1']],
    ['tenants', tenants, '০১৭১১০০০১০১', ['T1']],
    ['tenants', tenants, '01811-222333', ['T2']],
    ['tenants', tenants, '019110', ['T2']],
    ['tenants', tenants, 'nid ৯৯', ['T1']],
    ['tenants', tenants, 'b-2', ['T2']],
    ['tenants', tenants, '0171', ['T1']],
    ['payments', payments, '১৭', ['RC-NEW']],
    ['payments', payments, 'rc-old', ['RC-OLD']],
    ['payments', payments, 'rc-new', []],
    ['payments', payments, 'বিকাশ', ['RC-NEW']],
    ['leases', [{ id: 'L1', agreementNo: 'AGR-2025-0001', tenant: 'Rahim', unit: 'A-1' }], 'agr 2025 ০০০১', ['L1']],
    ['vehicles', [{ id: 'V1', vehicleNo: 'ঢাকা মেট্রো-গ ১২-৩৪৫৬', driver: 'Selim', phone: '01611000000' }], 'মেট্রো গ 12-3456', ['V1']],
    ['visitors', [{ id: 'VS1', visitor: 'অতিথি', phone: '০১৯১১-০০০০০০', tenant: 'Rahim', unit: 'A-1' }], '01911000000', ['VS1']],
    ['maintenance', [{ id: 'M1', unit: 'A-1', category: 'Plumbing', issue: 'Leak', assigned: 'Mason' }], 'plumb', ['M1']],
    ['expenses', [{ id: 'EX1', category: 'মেরামত', description: 'Pump', note: '' }], 'pump', ['EX1']],
    ['notices', [{ id: 'N1', title: 'Water', body: 'No water on Friday', date: '2026-09-22' }], 'friday', ['N1']],
    ['utilities', [{ id: 'UB1', tenant: 'Rahim', unit: 'A-1', note: 'meter 1520' }], '১৫২০', ['UB1']],
    ['units', [{ id: 'U1', unit: 'A-1', property: 'শাপলা ভিলা', meters: 'E-17' }], 'শাপলা', ['U1']]
  ];
  for (const [key, records, query, kept] of cases) {
    assert.deepEqual(keep(key, records, { query }, key === 'tenants' ? (t) => units[t.id] : undefined), kept, `${key}: ${query}`);
  }
});

test('filters: units and leases by status, jobs open or done, payments and bills by month, with the search', () => {
  const units = [{ id: 'U1', unit: 'A-1', status: 'available' }, { id: 'U2', unit: 'A-2', status: 'occupied' },
    { id: 'U3', unit: 'B-1', status: 'maintenance' }, { id: 'U4', unit: 'B-2', status: 'odd' }];
  const leases = [{ id: 'L1', status: 'active' }, { id: 'L2', status: 'ended' }];
  const jobs = [{ id: 'M1', status: 'open' }, { id: 'M2', status: 'done' }, { id: 'M3', status: 'waiting' }];
  const bills = [{ id: 'UB1', month: '2026-08' }, { id: 'UB2', month: '২০২৬-০৯' }, { id: 'UB3', month: '2026-09' }, { id: 'UB4' }];
  const cases = [
    ['units', units, {}, ['U1', 'U2', 'U3', 'U4']],
    ['units', units, { filter: 'available' }, ['U1']],
    ['units', units, { filter: 'occupied' }, ['U2']],
    ['units', units, { filter: 'maintenance' }, ['U3']],
    ['units', units, { filter: 'maintenance', query: 'a' }, []],
    ['units', units, { filter: 'constructor' }, ['U1', 'U2', 'U3', 'U4']],
    ['leases', leases, { filter: 'active' }, ['L1']],
    ['leases', leases, { filter: 'ended' }, ['L2']],
    ['maintenance', jobs, { filter: 'open' }, ['M1', 'M3']],
    ['maintenance', jobs, { filter: 'done' }, ['M2']],
    ['utilities', bills, { month: '2026-09' }, ['UB2', 'UB3']],
    ['utilities', bills, { month: '' }, ['UB1', 'UB2', 'UB3', 'UB4']],
    ['utilities', bills, { filter: 'done' }, ['UB1', 'UB2', 'UB3', 'UB4']],
    ['tenants', [{ id: 'T1', status: 'active' }], { filter: 'active', month: '2026-09' }, ['T1']]
  ];
  for (const [key, records, state, kept] of cases) assert.deepEqual(keep(key, records, state), kept, `${key} ${JSON.stringify(state)}`);
});

test('pages: rows from and to, the count of pages, a page past the end shows the last with rows', () => {
  const cases = [
    [0, 1, 50, { page: 1, pages: 1, from: 0, to: 0 }],
    [3, 1, 50, { page: 1, pages: 1, from: 0, to: 3 }],
    [50, 1, 50, { page: 1, pages: 1, from: 0, to: 50 }],
    [51, 2, 50, { page: 2, pages: 2, from: 50, to: 51 }],
    [120, 2, 50, { page: 2, pages: 3, from: 50, to: 100 }],
    [100, 3, 50, { page: 2, pages: 2, from: 50, to: 100 }],
    [0, 4, 50, { page: 1, pages: 1, from: 0, to: 0 }],
    [120, 0, 50, { page: 1, pages: 3, from: 0, to: 50 }],
    [120, 'x', 50, { page: 1, pages: 3, from: 0, to: 50 }],
    [24000, 480, 50, { page: 480, pages: 480, from: 23950, to: 24000 }],
    [61, 3, 30, { page: 3, pages: 3, from: 60, to: 61 }]
  ];
  for (const [count, wanted, size, window] of cases) assert.deepEqual(pageWindow(count, wanted, size), window, `${count} rows, page ${wanted}`);
  assert.deepEqual([TABLE_PAGE, CARD_PAGE], [50, 30]);
});
