// Long lists: searching with Bengali or Latin digits, the status and month filters, pages of rows,
// what was searched and paged kept across saves, and typing that keeps its place in the search box.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitForStored } from './lib/app.mjs';
import { documentWith, openOnDocument, showView, tableText } from './lib/rental.mjs';

const TENANTS = [
  { id: 'T1', name: 'রহিম 7', phone: '01711000101', idNo: 'NID-1' },
  { id: 'T2', name: 'করিম', phone: '০১৭১১-০০০১০২', idNo: 'NID-2' },
  { id: 'T3', name: 'সেলিম', phone: '01811000103', idNo: 'NID-3' }
];
const lease = (i, status) => ({
  id: `L${i}`, agreementNo: `AGR-2026-00${i}`, tenantId: `T${i}`, tenant: TENANTS[i - 1].name, unit: `A-${i}`,
  start: '2026-01-01', end: '2026-12-31', monthlyRent: 1000, serviceCharge: 0, deposit: 0, status
});
// 120 payments with receipt serials 101 to 220, half in August and half in September, after one
// made before serials existed.
const PAYMENTS = [
  { id: 'RC-OLD', tenantId: 'T2', tenant: 'করিম', unit: 'A-2', month: '2026-08', date: '2026-08-01', rent: 1000, paid: 1000, method: 'নগদ' },
  ...Array.from({ length: 120 }, (_, i) => ({
    id: `RC-${i}`, serial: 101 + i, tenantId: `T${i % 3 + 1}`, tenant: TENANTS[i % 3].name, unit: `A-${i % 3 + 1}`,
    month: i < 60 ? '2026-08' : '2026-09', date: '2026-09-04', rent: 1000, paid: 1000, method: 'নগদ'
  }))
];
const EXPENSES = Array.from({ length: 51 }, (_, i) => ({
  id: `EX-${i}`, date: '2026-09-01', category: i % 2 ? 'Repair' : 'Salary', description: i % 2 ? `Pump ${i}` : `Guard ${i}`,
  amount: 100 + i, method: 'নগদ', note: ''
}));
const FIXTURE = documentWith({
  units: [
    { id: 'U1', unit: 'A-1', status: 'occupied' }, { id: 'U2', unit: 'A-2', status: 'available' },
    { id: 'U3', unit: 'A-3', status: 'maintenance' }, { id: 'U4', unit: 'B-1', status: 'available' }
  ],
  tenants: TENANTS,
  leases: [lease(1, 'active'), lease(2, 'ended'), lease(3, 'active')],
  payments: PAYMENTS,
  expenses: EXPENSES,
  lastReceiptSerial: 220
});

const firstColumn = async (page) => (await tableText(page)).rows.map((row) => row[0]);
const countText = (page) => page.textContent('#main .listCount');
const pagerText = (page) => page.evaluate(() => {
  const place = document.querySelector('#main .pagerPlace');
  return place ? place.textContent : null;
});
const serials = (from, to, step = 1) => Array.from({ length: Math.floor((from - to) / step) + 1 }, (_, i) => String(from - i * step));

async function search(page, text) {
  await page.fill('#listSearch', text);
}

async function pickMonth(page, month) {
  await page.fill('#listMonth', month);
}

describe('long lists', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(FIXTURE);
    page = app.page;
    page.on('dialog', (dialog) => dialog.accept());
  });
  after(() => app.close());

  test('payments: the month filter with searches by receipt number, by name with Bengali digits, and none found', async () => {
    await showView(page, 'payments');
    assert.deepEqual([await countText(page), await pagerText(page)], ['121 in all', 'Page 1 of 3 (1–50)']);
    assert.deepEqual(await firstColumn(page), serials(220, 171));

    const cases = [
      // month, search, count, receipt numbers shown
      ['2026-09', '', '60 of 121 match', serials(220, 171)],
      ['2026-09', 'রহিম ৭', '20 of 121 match', serials(218, 161, 3)],
      ['2026-09', '১১৭', '0 of 121 match', ['No data']],
      ['', '১১৭', '1 of 121 match', ['117']],
      ['', 'rc-old', '1 of 121 match', ['RC-OLD']],
      ['2026-08', 'করিম', '21 of 121 match', [...serials(159, 102, 3), 'RC-OLD']],
      ['', '', '121 in all', serials(220, 171)]
    ];
    for (const [month, text, count, shown] of cases) {
      await pickMonth(page, month);
      await search(page, text);
      const label = `${month} "${text}"`;
      assert.equal(await countText(page), count, label);
      assert.deepEqual(await firstColumn(page), shown, label);
      assert.equal(await page.inputValue('#listMonth'), month, label);
    }
    await pickMonth(page, '2026-08');
    await page.click('#listMonthClear');
    assert.deepEqual([await page.inputValue('#listMonth'), await countText(page), await page.$('#listMonthClear')], ['', '121 in all', null]);
    assert.deepEqual(app.errors, []);
  });

  test('pages: next, last, previous and first, their labels, and a new search going back to page 1', async () => {
    await showView(page, 'payments');
    const buttons = () => page.$$eval('#main nav.pager button', (list) => list.map((b) => [b.id, b.getAttribute('aria-label'), b.disabled]));
    assert.deepEqual(await buttons(), [
      ['pageFirst', 'First page', true], ['pagePrev', 'Previous page', true],
      ['pageNext', 'Next page', false], ['pageLast', 'Last page', false]
    ]);
    await page.click('#pageNext');
    assert.deepEqual([await pagerText(page), await firstColumn(page)], ['Page 2 of 3 (51–100)', serials(170, 121)]);
    await page.click('#pageLast');
    assert.deepEqual([await pagerText(page), await firstColumn(page)], ['Page 3 of 3 (101–121)', [...serials(120, 101), 'RC-OLD']]);
    assert.deepEqual((await buttons()).map(([, , disabled]) => disabled), [false, false, true, true]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'pagePrev');
    await page.click('#pagePrev');
    assert.equal(await pagerText(page), 'Page 2 of 3 (51–100)');

    await page.click('.topbar [data-lang="bn"]');
    assert.equal(await pagerText(page), 'পৃষ্ঠা ২ / ৩ (৫১–১০০)');
    assert.equal(await countText(page), 'মোট ১২১টি');
    assert.equal(await page.getAttribute('#listSearch', 'aria-label'), 'খুঁজুন: রসিদ নং, ভাড়াটিয়া বা ইউনিট');
    await page.click('.topbar [data-lang="en"]');

    await search(page, 'সেলিম');
    assert.deepEqual([await countText(page), await pagerText(page)], ['40 of 121 match', null]);
    await search(page, '');
    assert.equal(await pagerText(page), 'Page 1 of 3 (1–50)');
    await page.click('#pageNext');
    await pickMonth(page, '2026-09');
    assert.equal(await pagerText(page), 'Page 1 of 2 (1–50)');
    await pickMonth(page, '');
  });

  test('tenants found by phone typed with Bengali digits, blanks or dashes, old and new numbers alike', async () => {
    await showView(page, 'tenants');
    const names = () => page.$$eval('.tenant-grid > .tenant-card h4', (list) => list.map((h) => h.textContent));
    const cases = [
      ['০১৭১১০০০১০২', ['করিম']],
      ['01711 000101', ['রহিম 7']],
      ['০১৭১১-০০০১০১', ['রহিম 7']],
      ['+880 1811-000103', ['সেলিম']],
      ['০১৭১১', ['রহিম 7', 'করিম']],
      ['a-3', ['সেলিম']],
      ['০১৯', []]
    ];
    for (const [text, shown] of cases) {
      await search(page, text);
      assert.deepEqual(await names(), shown, text);
    }
    assert.equal(await page.textContent('#main .listEmpty'), 'No data');
    await search(page, '');
  });

  test('units by status and agreements active or ended', async () => {
    const cases = [
      ['units', '', ['A-1', 'A-2', 'A-3', 'B-1']],
      ['units', 'available', ['A-2', 'B-1']],
      ['units', 'occupied', ['A-1']],
      ['units', 'maintenance', ['A-3']],
      ['leases', 'active', ['AGR-2026-001', 'AGR-2026-003']],
      ['leases', 'ended', ['AGR-2026-002']],
      ['leases', '', ['AGR-2026-001', 'AGR-2026-002', 'AGR-2026-003']]
    ];
    for (const [view, status, shown] of cases) {
      await showView(page, view);
      await page.selectOption('#listFilter', status);
      const listed = view === 'units'
        ? await page.$$eval('.unit-grid > .unit-card h4', (list) => list.map((h) => h.textContent))
        : await firstColumn(page);
      assert.deepEqual(listed, shown, `${view} ${status}`);
    }
    assert.deepEqual(await page.$$eval('#listFilter option', (list) => list.map((o) => [o.value, o.textContent])),
      [['', 'All statuses'], ['active', 'Active'], ['ended', 'Ended']]);
  });

  test('search, filter and page stay after a save; a delete that empties the page shows the last one with rows', async () => {
    await showView(page, 'expenses');
    await search(page, 'pump');
    assert.equal(await countText(page), '25 of 51 match');
    await page.click('[data-add="expense"]');
    await page.fill('#exDesc', 'Pump belt');
    await page.click('#saveExpense');
    await waitForStored(page, (doc) => doc.expenses.length === 52);
    assert.equal(await page.inputValue('#listSearch'), 'pump');
    assert.equal(await countText(page), '26 of 52 match');
    assert.deepEqual((await tableText(page)).rows[0].slice(1, 3), ['মেরামত', 'Pump belt']);

    await search(page, '');
    await page.click('#pageNext');
    assert.deepEqual([await pagerText(page), await firstColumn(page)], ['Page 2 of 2 (51–52)', ['1 Sep 2026', '1 Sep 2026']]);
    await page.click('#main tbody tr:first-child [data-deltype]');
    await waitForStored(page, (doc) => doc.expenses.length === 51);
    assert.equal(await pagerText(page), 'Page 2 of 2 (51–51)');
    await page.click('#main tbody tr:first-child [data-deltype]');
    await waitForStored(page, (doc) => doc.expenses.length === 50);
    assert.deepEqual([await pagerText(page), (await tableText(page)).rows.length, await countText(page)], [null, 50, '50 in all']);
    assert.deepEqual(app.errors, []);
  });

  test('typing in the search keeps the focus and the caret, in the middle of the text too', async () => {
    await showView(page, 'payments');
    await page.click('#listSearch');
    const place = () => page.evaluate(() => {
      const input = document.activeElement;
      return [input.id, input.value, input.selectionStart, input.selectionEnd];
    });
    await page.keyboard.type('রম', { delay: 20 });
    assert.deepEqual(await place(), ['listSearch', 'রম', 2, 2]);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.type('হি');
    assert.deepEqual(await place(), ['listSearch', 'রহিম', 3, 3]);
    assert.equal(await countText(page), '40 of 121 match');
    await page.keyboard.press('End');
    await page.keyboard.type(' ৭');
    assert.deepEqual(await place(), ['listSearch', 'রহিম ৭', 6, 6]);
    await page.keyboard.press('Shift+Home');
    await page.keyboard.press('Backspace');
    assert.deepEqual([...await place(), await countText(page)], ['listSearch', '', 0, 0, '121 in all']);
  });

  test('a word typed through an input method is searched once it is done, its composition left alone', async () => {
    await showView(page, 'payments');
    await page.click('#listSearch');
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'স', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.imeSetComposition', { text: 'সেলি', selectionStart: 4, selectionEnd: 4 });
    assert.deepEqual([await page.inputValue('#listSearch'), await countText(page)], ['সেলি', '121 in all']);
    await cdp.send('Input.insertText', { text: 'সেলিম' });
    assert.deepEqual([await page.inputValue('#listSearch'), await countText(page)], ['সেলিম', '40 of 121 match']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'listSearch');
    await cdp.detach();
    await search(page, '');
  });
});
