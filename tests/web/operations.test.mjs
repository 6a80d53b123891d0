// Vehicles, maintenance jobs, visitor entries, expenses and notices: the lists, the forms with their
// defaults and choices, what saving stores, the maintenance toggle and text shown as typed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { navCounters, storedDoc, waitForStored } from './lib/app.mjs';
import { collectDialogs } from './lib/fixture.mjs';
import { TRICKY, documentWith, openOnDocument, showView, formFields, choices, modalParts, tableText } from './lib/rental.mjs';

// 05:30 on 1 October in Dhaka, when UTC still reads 30 September: every date proposed is the local one.
const DHAKA_EARLY = { time: new Date('2026-10-01T05:30:00+06:00'), timezoneId: 'Asia/Dhaka' };
const ID = (prefix) => new RegExp(`^${prefix}-[0-9A-Z]{11}$`);

const lease = (id, tenantId, tenant, unit, status = 'active') => ({ id, agreementNo: 'AGR-' + id, tenantId, tenant, unit, status });
const FIXTURE = documentWith({
  units: [{ id: 'U1', unit: 'A-1', status: 'occupied' }, { id: 'U2', unit: 'B-2', status: 'maintenance' }],
  tenants: [{ id: 'T1', name: 'Rahim' }, { id: 'T3', name: 'Karim' }],
  leases: [lease('L1', 'T1', 'Rahim', 'A-1'), lease('L2', 'T2', 'Gone', 'C-1', 'ended'), lease('L3', 'T3', 'Karim', 'B-2')],
  vehicles: [{ id: 'V-OLD', tenantId: 'T1', tenant: 'Rahim', unit: 'A-1', vehicleType: 'Car', vehicleNo: 'DHA-1', driver: 'Self', phone: '0171', slot: 'P-1', note: 'hidden note' }],
  maintenance: [
    { id: 'M-OLD', date: '2026-09-01', unit: 'A-1', category: 'Paint', issue: 'Wall', cost: 1500, status: 'done', assigned: 'Mason', note: '' },
    { id: 'M-ODD', date: '2026-09-02', unit: 'B-2', category: 'Pipe', issue: 'Leak', cost: '', status: 'waiting', assigned: 'Plumber', note: '' }
  ],
  visitors: [{ id: 'VS-OLD', date: '2026-09-29', tenant: 'Rahim', unit: 'A-1', visitor: 'Guest', phone: '0191', entry: '18:10', exit: '20:15', purpose: 'Visit' }],
  expenses: [{ id: 'EX-OLD', date: '2026-09-18', category: 'Repair', description: 'Pump', amount: 3200, method: 'নগদ' }],
  notices: [{ id: 'N-OLD', date: '2026-09-22', title: 'Rent', body: 'Pay by the 5th' }]
});

async function openForm(page, view, kind) {
  await showView(page, view);
  await page.click(`[data-add="${kind}"]`);
}

// Heads and table columns of the five lists, in both languages.
const LISTS = [
  ['vehicles', 'vehicle',
    ['গাড়ি ও পার্কিং', 'ভাড়াটিয়ার গাড়ি, নম্বর, ড্রাইভার ও পার্কিং স্লট', '＋ গাড়ি যোগ করুন', ['ভাড়াটিয়া', 'ধরন', 'গাড়ি নম্বর', 'ড্রাইভার', 'মোবাইল', 'স্লট', 'কার্যক্রম']],
    ['Vehicles & Parking', 'Tenant vehicles, registration, driver and parking slot', '＋ Add vehicle', ['Tenant', 'Type', 'Vehicle no.', 'Driver', 'Phone', 'Slot', 'Action']]],
  ['maintenance', 'maintenance',
    ['মেরামত ও রক্ষণাবেক্ষণ', 'ইউনিটভিত্তিক অভিযোগ, কাজ, খরচ ও দায়িত্বপ্রাপ্ত ব্যক্তি', '＋ নতুন কাজ', ['তারিখ', 'ইউনিট', 'ধরন', 'সমস্যা/কাজ', 'খরচ', 'দায়িত্ব', 'অবস্থা', 'কার্যক্রম']],
    ['Maintenance', 'Unit issues, jobs, cost and assigned person', '＋ New job', ['Date', 'Unit', 'Category', 'Issue / Task', 'Cost', 'Assigned', 'Status', 'Action']]],
  ['visitors', 'visitor',
    ['ভিজিটর ও নিরাপত্তা রেজিস্টার', 'কোন ভাড়াটিয়ার কাছে কে এসেছে, প্রবেশ/বাহির ও উদ্দেশ্য', '＋ ভিজিটর এন্ট্রি', ['তারিখ', 'ভাড়াটিয়া/ইউনিট', 'ভিজিটর', 'মোবাইল', 'প্রবেশ', 'বাহির', 'উদ্দেশ্য', 'কার্যক্রম']],
    ['Visitors & Security Register', 'Visitor, host tenant, entry/exit and purpose', '＋ Visitor entry', ['Date', 'Tenant/Unit', 'Visitor', 'Phone', 'Entry', 'Exit', 'Purpose', 'Action']]],
  ['expenses', 'expense',
    ['খরচ', 'বাড়ির মেরামত, ইউটিলিটি, কর্মচারী ও অন্যান্য খরচ', '＋ খরচ যোগ করুন', ['তারিখ', 'ধরন', 'বিবরণ', 'টাকা', 'পদ্ধতি', 'নোট', 'কার্যক্রম']],
    ['Expenses', 'Property maintenance, utilities, staff and other expenses', '＋ Add expense', ['Date', 'Category', 'Description', 'Amount', 'Method', 'Note', 'Action']]],
  ['notices', 'notice',
    ['নোটিশ', 'ভাড়াটিয়াদের জন্য বাড়ির নিয়ম, ভাড়া ও অন্যান্য নোটিশ', '＋ নতুন নোটিশ', []],
    ['Notices', 'Rent, rules and other tenant notices', '＋ New notice', []]]
];

describe('operation registers', () => {
  let app;
  let page;
  let dialogs;
  before(async () => {
    app = await openOnDocument(FIXTURE, DHAKA_EARLY);
    page = app.page;
    dialogs = collectDialogs(page);
  });
  after(() => app.close());

  test('heads, add buttons and columns of the five lists in both languages', async () => {
    for (const [language, index] of [['bn', 2], ['en', 3]]) {
      await page.click(`.topbar [data-lang="${language}"]`);
      for (const list of LISTS) {
        const [view, kind] = list;
        const [title, sub, add, headers] = list[index];
        await showView(page, view);
        assert.deepEqual(await page.evaluate(() => [
          document.querySelector('#main .pagehead h2').textContent,
          document.querySelector('#main .pagehead p').textContent
        ]), [title, sub], view);
        assert.equal(await page.textContent(`#main .pagehead [data-add="${kind}"]`), add);
        assert.deepEqual((await tableText(page)).headers, headers, view);
      }
    }
  });

  test('vehicles: the form, its choice of active leases, the stored record and the new row last', async () => {
    await openForm(page, 'vehicles', 'vehicle');
    assert.deepEqual(await modalParts(page), {
      title: 'Add Vehicle / Parking',
      foot: [['cancelModal', 'ghost', 'Cancel'], ['saveVehicle', 'primary', 'Save']]
    });
    assert.deepEqual(await formFields(page), [
      ['vLease', 'Tenant', 'select', 'L1', 'span2'],
      ['vType', 'Vehicle type', 'text', 'মোটরসাইকেল', ''],
      ['vNo', 'Vehicle no.', 'text', '', ''],
      ['vDriver', 'Driver', 'text', '', ''],
      ['vPhone', 'Phone', 'text', '', ''],
      ['vSlot', 'Parking slot', 'text', '', ''],
      ['vNote', 'Note', 'textarea', '', 'span3']
    ]);
    assert.deepEqual(await choices(page, '#vLease'), [['L1', 'Rahim • A-1'], ['L3', 'Karim • B-2']]);
    await page.click('#cancelModal');
    assert.equal(await page.$('.modal'), null);

    await page.click('[data-add="vehicle"]');
    await page.selectOption('#vLease', 'L3');
    await page.fill('#vNo', ' DHA-2 ');
    await page.fill('#vNote', 'line one\nline two');
    await page.click('#saveVehicle');
    assert.equal(await page.$('.modal'), null);
    const saved = await waitForStored(page, (doc) => doc.vehicles.length === 2);
    const added = saved.vehicles[1];
    assert.match(added.id, ID('V'));
    assert.deepEqual(added, {
      id: added.id, tenantId: 'T3', tenant: 'Karim', unit: 'B-2', vehicleType: 'মোটরসাইকেল', vehicleNo: ' DHA-2 ',
      driver: '', phone: '', slot: '', note: 'line one\nline two'
    });
    assert.deepEqual((await tableText(page)).rows, [
      ['Rahim\nA-1', 'Car', 'DHA-1', 'Self', '0171', 'P-1', 'Delete'],
      ['Karim\nB-2', 'মোটরসাইকেল', 'DHA-2', '', '', '', 'Delete']
    ]);
    assert.deepEqual(await page.$$eval('#main tbody tr', (rows) => rows.map((row) => [
      row.cells[2].querySelector('b').textContent, row.cells[0].querySelector('small').textContent,
      row.cells[6].querySelector('button').dataset.deltype, row.cells[6].querySelector('button').dataset.delid])),
    [['DHA-1', 'A-1', 'vehicles', 'V-OLD'], [' DHA-2 ', 'B-2', 'vehicles', added.id]]);
  });

  test('maintenance: the form with every unit, a new open job first, the toggle both ways with the counter', async () => {
    assert.equal((await navCounters(page)).maintenance, '1');
    await openForm(page, 'maintenance', 'maintenance');
    assert.deepEqual(await modalParts(page), {
      title: 'New Maintenance Job',
      foot: [['cancelModal', 'ghost', 'Cancel'], ['saveMaint', 'primary', 'Save']]
    });
    assert.deepEqual(await formFields(page), [
      ['mDate', 'Date', 'date', '2026-10-01', ''],
      ['mUnit', 'Unit', 'select', 'A-1', ''],
      ['mCat', 'Category', 'text', 'প্লাম্বিং', ''],
      ['mIssue', 'Issue / Task', 'text', '', ''],
      ['mCost', 'Cost', 'number', '0', ''],
      ['mAssigned', 'Assigned to', 'text', '', ''],
      ['mNote', 'Note', 'textarea', '', 'span3']
    ]);
    assert.deepEqual(await choices(page, '#mUnit'), [['A-1', 'A-1'], ['B-2', 'B-2']]);
    await page.selectOption('#mUnit', 'B-2');
    await page.fill('#mIssue', 'Door');
    await page.fill('#mCost', '');
    await page.click('#saveMaint');
    assert.equal((await navCounters(page)).maintenance, '2');
    const saved = await waitForStored(page, (doc) => doc.maintenance.length === 3);
    const job = saved.maintenance[2];
    assert.match(job.id, ID('M'));
    assert.deepEqual(job, {
      id: job.id, date: '2026-10-01', unit: 'B-2', unitId: 'U2', category: 'প্লাম্বিং', issue: 'Door', cost: 0, status: 'open', assigned: '', note: ''
    });
    assert.deepEqual((await tableText(page)).rows, [
      ['1 Oct 2026', 'B-2', 'প্লাম্বিং', 'Door', '৳ 0', '', 'Open', 'Toggle Delete'],
      ['2 Sep 2026', 'B-2', 'Pipe', 'Leak', '৳ 0', 'Plumber', 'waiting', 'Toggle Delete'],
      ['1 Sep 2026', 'A-1', 'Paint', 'Wall', '৳ 1,500', 'Mason', 'Done', 'Toggle Delete']
    ]);
    assert.deepEqual(await page.$$eval('#main tbody tr', (rows) => rows.map((row) => [
      row.cells[6].querySelector('.badge').className, row.cells[7].querySelector('[data-maint]').className,
      row.cells[7].querySelector('[data-maint]').dataset.maint, row.cells[7].querySelector('[data-deltype]').dataset.deltype])),
    [['badge warn', 'ghost mini', job.id, 'maintenance'], ['badge busy', 'ghost mini', 'M-ODD', 'maintenance'], ['badge ok', 'ghost mini', 'M-OLD', 'maintenance']]);

    const statuses = (doc) => doc.maintenance.map((m) => m.status).join();
    const toggle = async (id) => page.click(`#main [data-maint="${id}"]`);
    await toggle('M-ODD');
    assert.equal((await navCounters(page)).maintenance, '1');
    assert.equal(statuses(await waitForStored(page, (doc) => doc.maintenance[1].status === 'done')), 'done,done,open');
    await toggle(job.id);
    assert.equal((await navCounters(page)).maintenance, null);
    assert.equal(await page.textContent('#main tbody tr:first-child .badge'), 'Done');
    await toggle(job.id);
    assert.equal((await navCounters(page)).maintenance, '1');
    assert.equal(statuses(await waitForStored(page, (doc) => doc.maintenance[2].status === 'open')), 'done,done,open');
    assert.equal(dialogs.length, 0, 'the toggle asks nothing');
    await page.click(`#main [data-deltype="maintenance"][data-delid="${job.id}"]`);
    assert.equal((await navCounters(page)).maintenance, null);
    await waitForStored(page, (doc) => doc.maintenance.length === 2);
  });

  test('visitors: the local date and entry time proposed, the new entry first, an empty exit shown as —', async () => {
    await openForm(page, 'visitors', 'visitor');
    assert.deepEqual(await modalParts(page), {
      title: 'Visitor Entry',
      foot: [['cancelModal', 'ghost', 'Cancel'], ['saveVisitor', 'primary', 'Save']]
    });
    assert.deepEqual(await formFields(page), [
      ['vsDate', 'Date', 'date', '2026-10-01', ''],
      ['vsLease', 'Tenant / Unit', 'select', 'L1', ''],
      ['vsName', 'Visitor name', 'text', '', ''],
      ['vsPhone', 'Phone', 'text', '', ''],
      ['vsEntry', 'Entry time', 'time', '05:30', ''],
      ['vsExit', 'Exit time', 'time', '', ''],
      ['vsPurpose', 'Purpose', 'text', 'সাক্ষাৎ', '']
    ]);
    assert.deepEqual(await choices(page, '#vsLease'), [['L1', 'Rahim • A-1'], ['L3', 'Karim • B-2']]);
    await page.fill('#vsName', 'Courier');
    await page.click('#saveVisitor');
    const saved = await waitForStored(page, (doc) => doc.visitors.length === 2);
    const entry = saved.visitors[1];
    assert.match(entry.id, ID('VS'));
    assert.deepEqual(entry, {
      id: entry.id, date: '2026-10-01', tenant: 'Rahim', unit: 'A-1', visitor: 'Courier', phone: '', entry: '05:30', exit: '', purpose: 'সাক্ষাৎ'
    });
    assert.deepEqual((await tableText(page)).rows, [
      ['1 Oct 2026', 'Rahim\nA-1', 'Courier', '', '05:30', '—', 'সাক্ষাৎ', 'Delete'],
      ['29 Sep 2026', 'Rahim\nA-1', 'Guest', '0191', '18:10', '20:15', 'Visit', 'Delete']
    ]);
    assert.deepEqual(app.errors, []);
  });

  test('expenses: methods stored as the Bengali word and shown in English, an emptied amount stores 0, the new expense first', async () => {
    await page.click('.topbar [data-lang="en"]');
    await openForm(page, 'expenses', 'expense');
    assert.deepEqual(await modalParts(page), {
      title: 'Add Expense',
      foot: [['cancelModal', 'ghost', 'Cancel'], ['saveExpense', 'primary', 'Save']]
    });
    assert.deepEqual(await formFields(page), [
      ['exDate', 'Date', 'date', '2026-10-01', ''],
      ['exCat', 'Category', 'text', 'মেরামত', ''],
      ['exDesc', 'Description', 'text', '', ''],
      ['exAmount', 'Amount', 'number', '0', ''],
      ['exMethod', 'Method', 'select', 'নগদ', ''],
      ['exNote', 'Note', 'text', '', '']
    ]);
    assert.deepEqual(await choices(page, '#exMethod'), [['নগদ', 'Cash'], ['বিকাশ', 'bKash'], ['ব্যাংক', 'Bank']]);
    await page.fill('#exAmount', '');
    await page.fill('#exDesc', '  Guard salary ');
    await page.selectOption('#exMethod', 'ব্যাংক');
    await page.click('#saveExpense');
    const saved = await waitForStored(page, (doc) => doc.expenses.length === 2);
    const expense = saved.expenses[1];
    assert.match(expense.id, ID('EX'));
    assert.deepEqual(expense, {
      id: expense.id, date: '2026-10-01', category: 'মেরামত', description: '  Guard salary ', amount: 0, method: 'ব্যাংক', note: ''
    });
    assert.deepEqual((await tableText(page)).rows, [
      ['1 Oct 2026', 'মেরামত', 'Guard salary', '৳ 0', 'Bank', '', 'Delete'],
      ['18 Sep 2026', 'Repair', 'Pump', '৳ 3,200', 'Cash', '', 'Delete']
    ]);
    assert.equal(await page.textContent('#main tbody tr:last-child td:nth-child(4) b'), '৳ 3,200');
  });

  test('notices: the new notice first, its line breaks stored and shown as one paragraph', async () => {
    await openForm(page, 'notices', 'notice');
    assert.deepEqual(await modalParts(page), {
      title: 'New Notice',
      foot: [['cancelModal', 'ghost', 'Cancel'], ['saveNotice', 'primary', 'Save']]
    });
    assert.deepEqual(await formFields(page), [
      ['nDate', 'Date', 'date', '2026-10-01', ''],
      ['nTitle', 'Title', 'text', '', ''],
      ['nBody', 'Notice', 'textarea', '', 'span3']
    ]);
    await page.fill('#nTitle', 'Water');
    await page.fill('#nBody', 'No water\non Friday');
    await page.click('#saveNotice');
    const saved = await waitForStored(page, (doc) => doc.notices.length === 2);
    const notice = saved.notices[1];
    assert.match(notice.id, ID('N'));
    assert.deepEqual(notice, { id: notice.id, date: '2026-10-01', title: 'Water', body: 'No water\non Friday' });
    const panels = await page.$$eval('#main .grid3 > .panel', (list) => list.map((panel) => [
      panel.querySelector('h3').textContent,
      Array.from(panel.querySelectorAll(':scope > p')).map((p) => p.innerText),
      panel.querySelector('.guest-actions [data-deltype]').dataset.deltype + ' ' + panel.querySelector('.guest-actions [data-deltype]').dataset.delid
    ]));
    assert.deepEqual(panels, [
      ['Water', ['1 Oct 2026', 'No water on Friday'], `notices ${notice.id}`],
      ['Rent', ['22 Sep 2026', 'Pay by the 5th'], 'notices N-OLD']
    ]);
  });
});

describe('registers without active leases, units or records', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(documentWith({ leases: [lease('L2', 'T2', 'Gone', 'C-1', 'ended')] }));
    page = app.page;
  });
  after(() => app.close());

  test('the vehicle and visitor forms offer no lease and their Save does nothing', async () => {
    const before = await storedDoc(page);
    for (const [view, kind, choice, saveId] of [['vehicles', 'vehicle', '#vLease', '#saveVehicle'], ['visitors', 'visitor', '#vsLease', '#saveVisitor']]) {
      await openForm(page, view, kind);
      assert.deepEqual(await choices(page, choice), []);
      await page.click(saveId);
      assert.notEqual(await page.$('.modal'), null, `${kind} form stays open`);
      await page.click('#cancelModal');
    }
    await page.waitForTimeout(200);
    assert.deepEqual(await storedDoc(page), before);
  });

  test('a job saved with no unit to choose has an empty unit; empty lists show No data, the notice grid nothing', async () => {
    for (const view of ['vehicles', 'maintenance', 'visitors', 'expenses']) {
      await showView(page, view);
      assert.deepEqual((await tableText(page)).rows.map((row) => row.join()), ['No data'], view);
    }
    await showView(page, 'notices');
    assert.equal(await page.innerHTML('#main .grid3'), '');
    await openForm(page, 'maintenance', 'maintenance');
    assert.deepEqual(await choices(page, '#mUnit'), []);
    await page.click('#saveMaint');
    const saved = await waitForStored(page, (doc) => doc.maintenance.length === 1);
    assert.equal(saved.maintenance[0].unit, '');
    assert.equal((await navCounters(page)).maintenance, '1');
    assert.deepEqual(app.errors, []);
  });
});

describe('record text in the registers', () => {
  test('shows exactly as stored, identifiers included, and runs nothing', async () => {
    const app = await openOnDocument(documentWith({
      leases: [lease(TRICKY, 'T1', TRICKY, TRICKY)],
      vehicles: [{ id: TRICKY, tenant: TRICKY, unit: TRICKY, vehicleType: TRICKY, vehicleNo: TRICKY, driver: TRICKY, phone: TRICKY, slot: TRICKY }],
      maintenance: [{ id: TRICKY, date: TRICKY, unit: TRICKY, category: TRICKY, issue: TRICKY, cost: 1, status: TRICKY, assigned: TRICKY }],
      visitors: [{ id: TRICKY, date: TRICKY, tenant: TRICKY, unit: TRICKY, visitor: TRICKY, phone: TRICKY, entry: TRICKY, exit: TRICKY, purpose: TRICKY }],
      expenses: [{ id: TRICKY, date: TRICKY, category: TRICKY, description: TRICKY, amount: 1, method: TRICKY, note: TRICKY }],
      notices: [{ id: TRICKY, date: TRICKY, title: TRICKY, body: TRICKY }]
    }));
    const { page } = app;
    try {
      for (const view of ['vehicles', 'maintenance', 'visitors', 'expenses']) {
        await showView(page, view);
        const texts = await page.$$eval('#main tbody td', (cells) => cells.map((cell) => cell.textContent));
        assert.ok(texts.filter((text) => text === TRICKY).length >= 5, view);
        assert.deepEqual(await page.$$eval('#main tbody [data-delid]', (buttons) => buttons.map((b) => b.dataset.delid)), [TRICKY]);
      }
      await showView(page, 'notices');
      assert.deepEqual(await page.$$eval('#main .grid3 .panel > *', (els) => els.slice(0, 3).map((el) => el.textContent)), [TRICKY, TRICKY, TRICKY]);
      await openForm(page, 'vehicles', 'vehicle');
      assert.deepEqual(await choices(page, '#vLease'), [[TRICKY, `${TRICKY} • ${TRICKY}`]]);
      assert.equal(await page.evaluate(() => window.__ran), undefined);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});
