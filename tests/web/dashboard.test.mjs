// The dashboard and the reports: every figure on small documents made for one rule each, the month
// and the day taken from the local calendar, and record text shown as typed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitForStart } from './lib/app.mjs';
import { writeDoc } from './lib/fixture.mjs';
import { TRICKY, documentWith, openOnDocument, showView } from './lib/rental.mjs';

// 15 October 2026, midday UTC: the current month is 2026-10 and today 2026-10-15.
const OCTOBER = new Date('2026-10-15T12:00:00Z');

const unit = (code, status) => ({ id: 'U-' + code, unit: code, status });
const tenant = (id) => ({ id, name: 'Tenant ' + id });
const lease = (id, tenantId, more = {}) => ({
  id, agreementNo: 'AGR-' + id, tenantId, tenant: 'Tenant ' + tenantId, unit: 'U' + id, start: '2026-10-01', monthlyRent: 10000,
  serviceCharge: 500, status: 'active', ...more
});
const payment = (id, tenantId, month, paid, more = {}) => ({ id, tenantId, month, date: '2026-10-15', paid, ...more });

// What the dashboard shows: its cards, the rent status lines and the snapshot lines.
function readDashboard(page) {
  return page.evaluate(() => {
    const text = (el, selector) => el.querySelector(selector).textContent;
    const [rent, snapshot] = document.querySelectorAll('#main .grid2 > .panel');
    return {
      head: [text(document, '#main .pagehead h2'), text(document, '#main .pagehead p')],
      cards: Array.from(document.querySelectorAll('#main .cards > .stat')).map((c) => [text(c, 'span'), text(c, 'b'), text(c, 'small')]),
      rentTitle: text(rent, 'h3'),
      rent: Array.from(rent.querySelectorAll('.rowline')).map((line) => [text(line, 'b'), text(line, 'small'), line.lastElementChild.className, line.lastElementChild.textContent]),
      snapshotTitle: text(snapshot, 'h3'),
      snapshot: Array.from(snapshot.querySelectorAll('.rowline')).map((line) => [text(line, 'b'), text(line, 'small'), text(line, '.metric')])
    };
  });
}

// What the reports show: their cards and the month's line per active lease.
function readReports(page) {
  return page.evaluate(() => {
    const text = (el, selector) => el.querySelector(selector).textContent;
    const panel = document.querySelector('#main > .panel');
    return {
      head: [text(document, '#main .pagehead h2'), text(document, '#main .pagehead p')],
      cards: Array.from(document.querySelectorAll('#main .cards > .stat')).map((c) => [text(c, 'span'), text(c, 'b'), text(c, 'small')]),
      title: text(panel, 'h3'),
      lines: Array.from(panel.querySelectorAll('.rowline')).map((line) => [text(line, 'b'), text(line, 'small'), line.lastElementChild.outerHTML])
    };
  });
}

const DASHBOARD_LABELS = [['🏠', 'Total units'], ['🔑', 'Occupied'], ['✓', 'Available'], ['👤', 'Tenants'], ['৳', 'Collected this month (by date received)'], ['≡', 'Billed for this month (by rent month)'], ['!', 'Unpaid this month'], ['∑', 'Total owed (earlier months included)']];
const REPORT_LABELS = [['৳', 'Total collected'], ['▾', 'Total expenses'], ['◈', 'Net cash'], ['👤', 'Tenants'], ['🏠', 'Units'], ['!', 'Current dues']];
const withLabels = (labels, figures) => labels.map(([icon, label], i) => [icon, figures[i], label]);
const MONTHLY = 'Monthly: ৳ 10,500';

// One document per rule, the figures expected on both views (English) and the lines of both lists.
// Leases start in October unless a case says otherwise, so a month owes 10,500.
const CASES = [
  {
    rule: 'an empty database',
    doc: documentWith({}),
    dashboard: ['0', '0', '0', '0', '৳ 0', '৳ 0', '0', '৳ 0'], rent: [], snapshot: ['0', '0', '0'],
    reports: ['৳ 0', '৳ 0', '৳ 0', '0', '0', '0'], lines: []
  },
  {
    rule: 'a balance carries over from last month; an ended lease is not listed but its debt is owed',
    doc: documentWith({
      tenants: [tenant('T1'), tenant('T2'), tenant('T3')],
      leases: [lease('L1', 'T1'), lease('L2', 'T2', { start: '2026-09-01' }),
        lease('L3', 'T3', { status: 'ended', start: '2026-09-01', end: '2026-09-30' })],
      payments: [payment('P1', 'T2', '2026-09', 700), payment('P2', 'T1', '2026-10', 10500, { date: '2026-09-30' })]
    }),
    dashboard: ['0', '0', '0', '3', '৳ 700', '৳ 21,000', '1', '৳ 30,800'],
    rent: [['Tenant T2 • UL2', MONTHLY, 'badge warn', 'Due • ৳ 20,300'], ['Tenant T1 • UL1', MONTHLY, 'badge ok', 'Paid']],
    snapshot: ['2', '0', '0'],
    reports: ['৳ 11,200', '৳ 0', '৳ 11,200', '3', '0', '1'],
    lines: [['Tenant T1 • UL1', 'AGR-L1 • ৳ 10,500', '<span>৳ 10,500</span>'], ['Tenant T2 • UL2', 'AGR-L2 • ৳ 10,500', '<span>Due</span>']]
  },
  {
    rule: 'a part payment shows what is still owed; a payment of 0 or of nothing pays nothing',
    doc: documentWith({
      tenants: [tenant('T1'), tenant('T2')],
      leases: [lease('L1', 'T1'), lease('L2', 'T2')],
      payments: [payment('P1', 'T1', '2026-10', 4000), payment('P2', 'T2', '2026-10', undefined)]
    }),
    dashboard: ['0', '0', '0', '2', '৳ 4,000', '৳ 21,000', '2', '৳ 17,000'],
    rent: [['Tenant T2 • UL2', MONTHLY, 'badge warn', 'Due • ৳ 10,500'], ['Tenant T1 • UL1', MONTHLY, 'badge part', 'Part paid • ৳ 6,500']],
    snapshot: ['2', '0', '0'],
    reports: ['৳ 4,000', '৳ 0', '৳ 4,000', '2', '0', '2'],
    lines: [['Tenant T1 • UL1', 'AGR-L1 • ৳ 10,500', '<span>৳ 4,000</span>'], ['Tenant T2 • UL2', 'AGR-L2 • ৳ 10,500', '<span>৳ 0</span>']]
  },
  {
    rule: 'two leases of one tenant: a payment pays one of them, not both',
    doc: documentWith({
      tenants: [tenant('T1'), tenant('T2')],
      leases: [lease('L1', 'T1'), lease('L2', 'T1', { monthlyRent: '7000', serviceCharge: '' }), lease('L3', 'T2'), lease('L4', 'T2')],
      payments: [payment('P1', 'T1', '2026-10', 3000)]
    }),
    dashboard: ['0', '0', '0', '2', '৳ 3,000', '৳ 38,500', '4', '৳ 35,500'],
    rent: [
      ['Tenant T2 • UL3', MONTHLY, 'badge warn', 'Due • ৳ 10,500'], ['Tenant T2 • UL4', MONTHLY, 'badge warn', 'Due • ৳ 10,500'],
      ['Tenant T1 • UL2', 'Monthly: ৳ 7,000', 'badge warn', 'Due • ৳ 7,000'], ['Tenant T1 • UL1', MONTHLY, 'badge part', 'Part paid • ৳ 7,500']
    ],
    snapshot: ['4', '0', '0'],
    reports: ['৳ 3,000', '৳ 0', '৳ 3,000', '2', '0', '4'],
    lines: [
      ['Tenant T1 • UL1', 'AGR-L1 • ৳ 10,500', '<span>৳ 3,000</span>'], ['Tenant T1 • UL2', 'AGR-L2 • ৳ 7,000', '<span>Due</span>'],
      ['Tenant T2 • UL3', 'AGR-L3 • ৳ 10,500', '<span>Due</span>'], ['Tenant T2 • UL4', 'AGR-L4 • ৳ 10,500', '<span>Due</span>']
    ]
  },
  {
    rule: 'two payments of one month add up and clear it; a payment without a lease counts in the collection',
    doc: documentWith({
      tenants: [tenant('T1')],
      leases: [lease('L1', 'T1')],
      payments: [payment('P1', 'T1', '2026-10', 4000), payment('P2', 'T1', '2026-10', '6500'), payment('P3', 'T-GONE', '2026-10', 1000)]
    }),
    dashboard: ['0', '0', '0', '1', '৳ 11,500', '৳ 10,500', '0', '৳ 0'],
    rent: [['Tenant T1 • UL1', MONTHLY, 'badge ok', 'Paid']],
    snapshot: ['1', '0', '0'],
    reports: ['৳ 11,500', '৳ 0', '৳ 11,500', '1', '0', '0'],
    lines: [['Tenant T1 • UL1', 'AGR-L1 • ৳ 10,500', '<span>৳ 10,500</span>']]
  },
  {
    rule: 'an advance paid last month covers this one',
    doc: documentWith({
      tenants: [tenant('T1')],
      leases: [lease('L1', 'T1', { start: '2026-09-01' })],
      payments: [payment('P1', 'T1', '2026-09', 25000)]
    }),
    dashboard: ['0', '0', '0', '1', '৳ 25,000', '৳ 10,500', '0', '৳ 0'],
    rent: [['Tenant T1 • UL1', MONTHLY, 'badge ok', 'Paid']],
    snapshot: ['1', '0', '0'],
    reports: ['৳ 25,000', '৳ 0', '৳ 25,000', '1', '0', '0'],
    lines: [['Tenant T1 • UL1', 'AGR-L1 • ৳ 10,500', '<span>Paid</span>']]
  },
  {
    rule: 'units under maintenance or of an unknown status count only in the total',
    doc: documentWith({ units: [unit('A', 'occupied'), unit('B', 'available'), unit('C', 'maintenance'), unit('D', 'painting'), unit('E', 'occupied')] }),
    dashboard: ['5', '2', '1', '0', '৳ 0', '৳ 0', '0', '৳ 0'], rent: [], snapshot: ['0', '0', '0'],
    reports: ['৳ 0', '৳ 0', '৳ 0', '0', '5', '0'], lines: []
  },
  {
    rule: 'a job of an unknown status counts as open; today\'s visitors by date only',
    doc: documentWith({
      maintenance: [{ id: 'M1', status: 'open' }, { id: 'M2', status: 'done' }, { id: 'M3', status: 'waiting' }],
      visitors: [{ id: 'V1', date: '2026-10-15' }, { id: 'V2', date: '2026-10-14' }, { id: 'V3', date: '2026-10-15' }]
    }),
    dashboard: ['0', '0', '0', '0', '৳ 0', '৳ 0', '0', '৳ 0'], rent: [], snapshot: ['0', '2', '2'],
    reports: ['৳ 0', '৳ 0', '৳ 0', '0', '0', '0'], lines: []
  },
  {
    rule: 'expenses above the collections give a negative net cash; an amount that is no number counts 0',
    doc: documentWith({
      payments: [payment('P1', 'T1', '2026-03', 1000), payment('P2', 'T1', '2026-03', 'lots')],
      expenses: [{ id: 'E1', amount: 2000 }, { id: 'E2', amount: '500' }, { id: 'E3', amount: '' }]
    }),
    dashboard: ['0', '0', '0', '0', '৳ 1,000', '৳ 0', '0', '৳ 0'], rent: [], snapshot: ['0', '0', '0'],
    reports: ['৳ 1,000', '৳ 2,500', '৳ -1,500', '0', '0', '0'], lines: []
  }
];

// One window for the cases: each stores its document and starts the page again on it.
async function restartOn(page, doc) {
  await writeDoc(page, doc);
  await page.reload();
  await waitForStart(page);
}

describe('dashboard and reports figures', () => {
  let app;
  before(async () => { app = await openOnDocument(documentWith({}), { time: OCTOBER }); });
  after(() => app.close());

  for (const c of CASES) {
    test(c.rule, async () => {
      await restartOn(app.page, c.doc);
      const dashboard = await readDashboard(app.page);
      assert.deepEqual(dashboard.cards, withLabels(DASHBOARD_LABELS, c.dashboard));
      assert.deepEqual(dashboard.rent, c.rent);
      assert.deepEqual(dashboard.snapshot, [
        ['Active leases', 'Current rental agreements', c.snapshot[0]],
        ['Open maintenance', 'Pending jobs', c.snapshot[1]],
        ['Visitors today', '15 Oct 2026', c.snapshot[2]]
      ]);
      await showView(app.page, 'reports');
      const reports = await readReports(app.page);
      assert.deepEqual(reports.cards, withLabels(REPORT_LABELS, c.reports));
      assert.deepEqual(reports.lines, c.lines);
      assert.deepEqual(app.errors, []);
    });
  }

  test('heads, panel titles and figures in Bengali: counts, dates, months and money in Bengali digits', async () => {
    await restartOn(app.page, CASES[1].doc);
    await app.page.click('.topbar [data-lang="bn"]');
    try {
      const dashboard = await readDashboard(app.page);
      assert.deepEqual(dashboard.head, ['ড্যাশবোর্ড', 'বাড়ি, ভাড়াটিয়া, মাসিক ভাড়া ও বকেয়ার সারসংক্ষেপ']);
      assert.deepEqual(dashboard.cards.map((card) => card.slice(1)), [
        ['০', 'মোট ইউনিট'], ['০', 'ভাড়াকৃত'], ['০', 'খালি ইউনিট'], ['৩', 'ভাড়াটিয়া'], ['৳ ৭০০', 'এই মাসে আদায় (জমার তারিখ অনুযায়ী)'], ['৳ ২১,০০০', 'এই মাসের বিল (ভাড়ার মাস অনুযায়ী)'], ['১', 'এই মাসে বকেয়া'],
        ['৳ ৩০,৮০০', 'মোট বকেয়া (আগের মাসসহ)']
      ]);
      assert.equal(dashboard.rentTitle, 'এই মাসের ভাড়া অবস্থা');
      assert.deepEqual(dashboard.rent.map((line) => line.slice(1)), [
        ['মাসিক: ৳ ১০,৫০০', 'badge warn', 'বকেয়া • ৳ ২০,৩০০'], ['মাসিক: ৳ ১০,৫০০', 'badge ok', 'পরিশোধিত']
      ]);
      assert.equal(dashboard.snapshotTitle, 'এক নজরে');
      assert.deepEqual(dashboard.snapshot, [
        ['সক্রিয় চুক্তি', 'বর্তমান ভাড়ার চুক্তি', '২'], ['মেরামত বাকি', 'অসম্পন্ন কাজ', '০'], ['আজকের ভিজিটর', '১৫ অক্টোবর ২০২৬', '০']
      ]);
      await showView(app.page, 'reports');
      const reports = await readReports(app.page);
      assert.deepEqual(reports.head, ['রিপোর্ট', 'আদায়, খরচ, ভাড়াটিয়া, ইউনিট ও বকেয়ার সারসংক্ষেপ']);
      assert.deepEqual(reports.cards.map((card) => card[2]), ['মোট আদায়', 'মোট খরচ', 'নিট ক্যাশ', 'ভাড়াটিয়া', 'ইউনিট', 'বর্তমান বকেয়া']);
      assert.equal(reports.title, 'এই মাসের হিসাব, ভাড়াটিয়া অনুযায়ী');
      assert.deepEqual(reports.lines.map((line) => line[2]), ['<span>৳ ১০,৫০০</span>', '<span>বকেয়া</span>']);
      assert.deepEqual(reports.lines.map((line) => line[1]), ['AGR-L১ • ৳ ১০,৫০০', 'AGR-L২ • ৳ ১০,৫০০']);
      await app.page.click('.topbar [data-lang="en"]');
      assert.deepEqual((await readReports(app.page)).head, ['Reports', 'Collection, expense, tenants, units and dues overview']);
      await showView(app.page, 'dashboard');
      assert.deepEqual((await readDashboard(app.page)).head, ['Dashboard', 'Overview of properties, tenants, monthly rent and dues']);
    } finally {
      await app.page.click('.topbar [data-lang="en"]');
    }
  });


  test('tenant, unit and agreement texts show exactly as stored and run nothing', async () => {
    const doc = documentWith({
      tenants: [tenant('T1')],
      leases: [lease('L1', 'T1', { tenant: TRICKY, unit: TRICKY, agreementNo: TRICKY })]
    });
    await restartOn(app.page, doc);
    assert.deepEqual((await readDashboard(app.page)).rent[0].slice(0, 1), [`${TRICKY} • ${TRICKY}`]);
    await showView(app.page, 'reports');
    assert.deepEqual((await readReports(app.page)).lines[0].slice(0, 2), [`${TRICKY} • ${TRICKY}`, `${TRICKY} • ৳ 10,500`]);
    assert.equal(await app.page.evaluate(() => window.__ran), undefined);
  });
});

describe('leases without a start date', () => {
  test('the dashboard lists each stored lease without a readable start date, in both languages, with its detail a click away', async () => {
    const doc = documentWith({
      tenants: [tenant('T1'), tenant('T2'), tenant('T3'), tenant('T4')],
      leases: [lease('L1', 'T1', { start: undefined }), lease('L2', 'T2'), lease('L3', 'T3', { start: '' }),
        lease('L4', 'T4', { start: '1 Oct 2026', status: 'ended' })]
    });
    const app = await openOnDocument(doc, { time: OCTOBER });
    const { page } = app;
    const notice = () => page.evaluate(() => {
      const panel = document.getElementById('startMissing');
      return panel && {
        title: panel.querySelector('h3').textContent,
        note: panel.querySelector('p').textContent,
        lines: Array.from(panel.querySelectorAll('.rowline')).map((line) => [line.querySelector('b').textContent,
          line.querySelector('small').textContent, line.querySelector('button').textContent])
      };
    });
    try {
      assert.deepEqual(await notice(), {
        title: 'Start date missing',
        note: 'The rent account counts from the month an agreement starts; these agreements have no start date.',
        lines: [['Tenant T1 • UL1', 'AGR-L1', 'View'], ['Tenant T3 • UL3', 'AGR-L3', 'View'], ['Tenant T4 • UL4', 'AGR-L4', 'View']]
      });
      // The rest of the dashboard reads as before.
      assert.equal((await readDashboard(page)).rent.length, 3);
      await page.click('#startMissing [data-viewlease="L3"]');
      assert.deepEqual([await page.textContent('.modalHead h3'), await page.textContent('.modalBody h3')], ['Agreement Details', 'AGR-L3']);
      await page.click('#xModal');

      await page.click('.topbar [data-lang="bn"]');
      const bengali = await notice();
      assert.deepEqual([bengali.title, bengali.note, bengali.lines[0]], ['শুরুর তারিখ নেই',
        'ভাড়ার হিসাব চুক্তি শুরুর মাস থেকে গোনা হয়; এই চুক্তিগুলোর শুরুর তারিখ নেই।', ['Tenant T1 • UL1', 'AGR-L১', 'দেখুন']]);
      await page.click('.topbar [data-lang="en"]');

      // With every start readable the notice is gone.
      await restartOn(page, documentWith({ tenants: [tenant('T2')], leases: [lease('L2', 'T2')] }));
      assert.equal(await notice(), null);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});

describe('the dashboard\'s long lists', () => {
  test('the rent status pages twenty leases at a time, owing first, and is searched and filtered; increases page apart', async () => {
    // 45 leases from October 2025 with a yearly 5% rule: every third owes its thirteen months, the rest paid them.
    const ids = Array.from({ length: 45 }, (_, i) => String(i + 1).padStart(2, '0'));
    const doc = documentWith({
      tenants: ids.map((id) => tenant('T' + id)),
      leases: ids.map((id) => lease('L' + id, 'T' + id, { start: '2025-10-01', increment: 'বার্ষিক ৫%' })),
      payments: ids.filter((id, i) => i % 3 !== 0).map((id) => payment('P' + id, 'T' + id, '2026-10', 136500))
    });
    const app = await openOnDocument(doc, { time: OCTOBER });
    try {
      const { page } = app;
      const lines = () => page.$$eval('#main .grid2 > .panel:first-child .rowline', (rows) => rows.map((row) => row.querySelector('b').textContent + ' ' + row.lastElementChild.textContent));
      let shown = await lines();
      assert.equal(shown.length, 20);
      assert.deepEqual(shown.slice(0, 2), ['Tenant T01 • UL01 Due • ৳ 1,36,500', 'Tenant T04 • UL04 Due • ৳ 1,36,500']);
      assert.equal(shown[15], 'Tenant T02 • UL02 Paid');
      assert.equal(await page.textContent('#main .grid2 .listCount'), '45 in all');

      await page.click('#main #pageLast');
      shown = await lines();
      assert.deepEqual([shown.length, shown[4]], [5, 'Tenant T45 • UL45 Paid']);

      await page.selectOption('#listFilter', 'due');
      assert.deepEqual((await lines()).length, 15);
      await page.fill('#listSearch', 'ul07');
      assert.deepEqual(await lines(), ['Tenant T07 • UL07 Due • ৳ 1,36,500']);
      await page.selectOption('#listFilter', 'paid');
      assert.deepEqual(await lines(), []);
      assert.equal(await page.textContent('#main .grid2 .listEmpty'), 'No data');

      // The increases due (all 45) keep their own pager apart from the rent status list.
      const proposals = () => page.$$eval('#rentIncreases .rowline b', (names) => names.map((b) => b.textContent));
      assert.equal((await proposals()).length, 10);
      await page.click('#raisePageNext');
      assert.deepEqual((await proposals())[0], 'Tenant T11 • UL11');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'raisePageNext');
      assert.deepEqual(await lines(), []);

      // The reports page their month by lease and their dues, each with its own controls.
      await showView(page, 'reports');
      // Panels are drawn anew with each page: [month by lease, dues].
      const rows = (panel, selector) => page.evaluate(([at, rowSelector]) => Array.from(document.querySelectorAll('#main > .panel')[at]
        .querySelectorAll(rowSelector)).map((row) => row.querySelector('b, td').textContent), [panel, selector]);
      assert.equal((await rows(0, '.rowline')).length, 20);
      await page.click('#monthPageLast');
      assert.deepEqual(await rows(0, '.rowline'), ['Tenant T41 • UL41', 'Tenant T42 • UL42', 'Tenant T43 • UL43', 'Tenant T44 • UL44', 'Tenant T45 • UL45']);
      assert.equal((await rows(1, 'tbody tr')).length, 15);
      await page.fill('#duesListSearch', 'AGR-L10');
      assert.deepEqual(await rows(1, 'tbody tr'), ['Tenant T10']);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});

describe('dues and the months in the reports', () => {
  test('the dues list starts with the oldest debt; twelve months of billed, collected and spent, charted', async () => {
    const doc = documentWith({
      tenants: [tenant('T1'), tenant('T2'), tenant('T3')],
      leases: [lease('L1', 'T1'), lease('L2', 'T2', { start: '2026-08-01' }), lease('L3', 'T3', { start: '2026-09-01' })],
      payments: [payment('P1', 'T2', '2026-08', 10500, { date: '2026-08-05' }), payment('P2', 'T3', '2026-09', 21000, { date: '2026-09-05' }),
        payment('P3', 'T2', '2026-10', 2000, { date: '2026-10-05' })],
      expenses: [{ id: 'E1', date: '2026-10-02', amount: 1200 }, { id: 'E2', date: '2025-10-01', amount: 99 }]
    });
    const app = await openOnDocument(doc, { time: OCTOBER });
    try {
      await showView(app.page, 'reports');
      const shown = await app.page.evaluate(() => {
        const [, dues, months] = document.querySelectorAll('#main > .panel');
        const rows = (panel) => Array.from(panel.querySelectorAll('tbody tr')).map((tr) => Array.from(tr.cells).map((td) => td.textContent));
        return {
          titles: [dues.querySelector('h3').textContent, months.querySelector('h3').textContent],
          dues: rows(dues),
          months: rows(months).slice(0, 3),
          monthCount: rows(months).length,
          bars: months.querySelectorAll('svg rect').length,
          barTitles: Array.from(months.querySelectorAll('svg rect title')).slice(-2).map((t) => t.textContent),
          legend: months.querySelector('figcaption').textContent
        };
      });
      assert.deepEqual(shown.titles, ['Dues (oldest first)', 'Last 12 months: billed and collected']);
      assert.deepEqual(shown.dues, [
        ['Tenant T2', 'UL2', '2 (September 2026 – October 2026)', '৳ 19,000', '📵 No phone number for the tenant'],
        ['Tenant T1', 'UL1', '1 (October 2026)', '৳ 10,500', '📵 No phone number for the tenant']
      ]);
      assert.deepEqual(shown.months, [
        ['October 2026', '৳ 31,500', '৳ 2,000', '৳ 1,200', '৳ 800'],
        ['September 2026', '৳ 21,000', '৳ 21,000', '৳ 0', '৳ 21,000'],
        ['August 2026', '৳ 10,500', '৳ 10,500', '৳ 0', '৳ 10,500']
      ]);
      // Twelve months, what falls outside them (an expense of last year), and the total.
      assert.equal(shown.monthCount, 14);
      assert.equal(shown.bars, 24);
      assert.deepEqual(shown.barTitles, ['Billed October 2026: ৳ 31,500', 'Collected October 2026: ৳ 2,000']);
      assert.equal(shown.legend, 'BilledCollected');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});

describe('the local calendar on the dashboard and the reports', () => {
  test('at 00:30 in Dhaka on the first of a month the new month has begun, though UTC still reads the last day of the old', async () => {
    const doc = documentWith({
      tenants: [tenant('T1')],
      leases: [lease('L1', 'T1', { start: '2026-09-01' })],
      payments: [payment('P1', 'T1', '2026-09', 10500, { date: '2026-09-30' }), payment('P2', 'T9', '2026-10', 50, { date: '2026-10-01' })],
      visitors: [{ id: 'V1', date: '2026-09-30' }, { id: 'V2', date: '2026-10-01' }, { id: 'V3', date: '2026-09-30' }]
    });
    const app = await openOnDocument(doc, { time: new Date('2026-09-30T23:59:00+06:00'), timezoneId: 'Asia/Dhaka' });
    try {
      let dashboard = await readDashboard(app.page);
      assert.deepEqual(dashboard.cards.map((card) => card[1]), ['0', '0', '0', '1', '৳ 10,500', '৳ 10,500', '0', '৳ 0']);
      assert.deepEqual(dashboard.rent.map((line) => line[3]), ['Paid']);
      assert.deepEqual(dashboard.snapshot[2], ['Visitors today', '30 Sep 2026', '2']);

      await app.page.clock.setFixedTime(new Date('2026-10-01T00:30:00+06:00'));
      assert.equal(await app.page.evaluate(() => new Date().toISOString().slice(0, 10)), '2026-09-30');
      await showView(app.page, 'dashboard');
      dashboard = await readDashboard(app.page);
      assert.deepEqual(dashboard.cards.map((card) => card[1]), ['0', '0', '0', '1', '৳ 50', '৳ 10,500', '1', '৳ 10,500']);
      assert.deepEqual(dashboard.rent.map((line) => line[3]), ['Due • ৳ 10,500']);
      assert.deepEqual(dashboard.snapshot[2], ['Visitors today', '1 Oct 2026', '1']);
      await showView(app.page, 'reports');
      assert.deepEqual((await readReports(app.page)).lines.map((line) => line[2]), ['<span>Due</span>']);
    } finally {
      await app.close();
    }
  });
});
