// Rental agreements: the list, the form with its proposals, saving (the unit is let), the detail
// window and text that must show as typed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { closeChangedForm, storedDoc, waitForStored } from './lib/app.mjs';
import {
  SETTINGS, TRICKY, documentWith, openOnDocument, showView, formFields, choices, modalParts, tableText
} from './lib/rental.mjs';

const unit = (id, code, type, rent, service, status) => ({
  id, property: 'House', unit: code, floor: '1', type, rent, service, status, meters: '', note: ''
});
const tenant = (id, name, phone) => ({ id, name, phone });
const lease = (id, number, tenantId, name, code, more = {}) => ({
  id, agreementNo: number, tenantId, tenant: name, unit: code, start: '2026-01-01', end: '2026-12-31',
  monthlyRent: 12000, serviceCharge: 1000, deposit: 24000, advance: 12000, dueDay: 5, increment: 'yearly 5%',
  status: 'active', witness1: 'Witness One', witness2: 'Witness Two', note: 'Family', ...more
});

const UNITS = [
  unit('U1', 'A-1', '2 bed', 12000, 1000, 'available'),
  unit('U2', 'B-1', '3 bed', 16000, 1200, 'maintenance'),
  unit('U3', 'C-1', 'studio', 8000, 500, 'occupied'),
  unit('U4', 'A-1', 'copy', 99999, 999, 'available')
];
const TENANTS = [tenant('T-1', 'Rahim', '0171'), tenant('T-2', 'Karim', '0181')];
const LEASES = [
  lease('L-1', 'AGR-2026-001', 'T-1', 'Rahim', 'C-1'),
  lease('L-2', 'AGR-2026-002', 'T-2', 'Old Name', 'X-9', { end: '', witness2: '', note: '', status: 'ended', dueDay: 12 })
];
const FIXTURE = documentWith({ units: UNITS, tenants: TENANTS, leases: LEASES });

// 10 May 2026, midday UTC.
const MAY = new Date('2026-05-10T12:00:00Z');

describe('agreements list and form', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(FIXTURE, { time: MAY });
    page = app.page;
    await showView(page, 'leases');
  });
  after(() => app.close());

  test('the list: head, columns and cells, oldest first, in both languages', async () => {
    assert.equal(await page.textContent('#main .pagehead h2'), 'Rental Agreements');
    assert.equal(await page.textContent('#main .pagehead p'), 'Agreement number, term, deposit, monthly rent and witnesses');
    assert.equal(await page.textContent('#main .pagehead [data-add="lease"]'), '＋ New agreement');
    assert.deepEqual(await tableText(page), {
      headers: ['Agreement', 'Tenant', 'Unit', 'Start', 'End', 'Monthly', 'Deposit', 'Status', 'Action'],
      rows: [
        ['AGR-2026-001', 'Rahim', 'C-1', '1 Jan 2026', '31 Dec 2026', '৳ 12,000 + ৳ 1,000', '৳ 24,000', 'Active', 'View Delete'],
        ['AGR-2026-002', 'Old Name', 'X-9', '1 Jan 2026', '', '৳ 12,000 + ৳ 1,000', '৳ 24,000', 'Ended', 'View Delete']
      ]
    });
    const marks = await page.$$eval('#main tbody tr', (rows) => rows.map((row) => ({
      bold: row.cells[0].querySelector('b').textContent,
      badge: row.cells[7].querySelector('.badge').className,
      view: [row.cells[8].querySelector('[data-viewlease]').className, row.cells[8].querySelector('[data-viewlease]').dataset.viewlease],
      del: [row.cells[8].querySelector('[data-deltype]').dataset.deltype, row.cells[8].querySelector('[data-deltype]').dataset.delid]
    })));
    assert.deepEqual(marks, [
      { bold: 'AGR-2026-001', badge: 'badge ok', view: ['ghost mini', 'L-1'], del: ['leases', 'L-1'] },
      { bold: 'AGR-2026-002', badge: 'badge busy', view: ['ghost mini', 'L-2'], del: ['leases', 'L-2'] }
    ]);

    await page.click('.topbar [data-lang="bn"]');
    assert.equal(await page.textContent('#main .pagehead h2'), 'ভাড়ার চুক্তি');
    assert.equal(await page.textContent('#main .pagehead p'), 'চুক্তি নম্বর, মেয়াদ, জামানত, মাসিক ভাড়া ও সাক্ষী');
    assert.equal(await page.textContent('#main .pagehead [data-add="lease"]'), '＋ নতুন চুক্তি');
    assert.deepEqual((await tableText(page)).headers, ['চুক্তি', 'ভাড়াটিয়া', 'ইউনিট', 'শুরু', 'শেষ', 'মাসিক', 'জামানত', 'অবস্থা', 'কার্যক্রম']);
    assert.equal((await tableText(page)).rows[0][8], 'দেখুন মুছুন');
    await page.click('[data-add="lease"]');
    assert.deepEqual((await formFields(page)).map((f) => f[1]), ['ভাড়াটিয়া', 'ইউনিট', 'চুক্তি নম্বর', 'শুরুর তারিখ', 'শেষ তারিখ',
      'মাসিক ভাড়া', 'সার্ভিস চার্জ', 'জামানত', 'অগ্রিম', 'জামানত ও অগ্রিম এখন গ্রহণ করা হলো: রসিদ দিন', 'ভাড়া দেওয়ার দিন', 'ভাড়া বৃদ্ধির নিয়ম',
      'সাক্ষী ১', 'সাক্ষী ২', 'নোট/শর্ত', 'ভাড়াটিয়া আগে থেকেই আছেন: হিসাব নিচের তারিখ থেকে, আগের জেরসহ', 'আগের জের', 'আগের জেরের টাকা',
      'যে তারিখ থেকে হিসাব', 'আগের জেরের বিবরণ']);
    assert.deepEqual(await modalParts(page), {
      title: 'নতুন ভাড়ার চুক্তি',
      foot: [['cancelModal', 'ghost', 'বাতিল'], ['saveLease', 'primary', 'সংরক্ষণ']]
    });
    await page.click('#cancelModal');
    assert.equal(await page.$('.modal'), null);
    await page.click('.topbar [data-lang="en"]');
    assert.deepEqual(app.errors, []);
  });

  test('the form proposes, fills from the chosen unit (two may share a code), and saving lets that very unit', async () => {
    await page.click('[data-add="lease"]');
    assert.deepEqual(await modalParts(page), {
      title: 'New Rental Agreement',
      foot: [['cancelModal', 'ghost', 'Cancel'], ['saveLease', 'primary', 'Save']]
    });
    assert.deepEqual(await formFields(page), [
      ['lTenant', 'Tenant', 'select', 'T-1', 'span2'],
      ['lUnit', 'Unit', 'select', 'A-1', ''],
      ['lAgr', 'Agreement no.', 'text', 'AGR-2026-003', ''],
      ['lStart', 'Start date', 'date', '2026-05-10', ''],
      ['lEnd', 'End date', 'date', '', ''],
      ['lRent', 'Monthly rent', 'number', '12000', ''],
      ['lService', 'Service charge', 'number', '1000', ''],
      ['lDeposit', 'Deposit', 'number', '0', ''],
      ['lAdvance', 'Advance', 'number', '0', ''],
      ['lMoveIn', 'Deposit and advance received now: give a receipt', 'checkbox', 'on', 'checkField span3'],
      ['lDue', 'Due day', 'number', '7', ''],
      ['lIncrement', 'Increment', 'text', 'বার্ষিক ৫%', ''],
      ['lW1', 'Witness 1', 'text', '', ''],
      ['lW2', 'Witness 2', 'text', '', ''],
      ['lNote', 'Note / Terms', 'textarea', '', 'span3'],
      ['lSitting', 'The tenant already lives here: keep accounts from the date below, with the balance brought forward', 'checkbox', 'on', 'checkField span3'],
      ['lOpeningKind', 'Balance brought forward', 'select', 'owed', ''],
      ['lOpeningAmount', 'Amount brought forward', 'number', '0', ''],
      ['lOpeningDate', 'Accounts from', 'date', '2026-05-10', ''],
      ['lOpeningNote', 'Note on the balance', 'text', '', 'span3']
    ]);
    assert.equal(await page.getAttribute('.modal .formgrid', 'class'), 'formgrid');
    assert.deepEqual(await choices(page, '#lTenant'), [['T-1', 'Rahim • 0171'], ['T-2', 'Karim • 0181']]);
    // The unit under maintenance is left out; the occupied one is offered.
    assert.deepEqual(await choices(page, '#lUnit'), [['A-1', 'A-1 • 2 bed • ৳ 12,000'], ['C-1', 'C-1 • studio • ৳ 8,000'], ['A-1', 'A-1 • copy • ৳ 99,999']]);

    // A tenant change fills nothing; a unit change overwrites amounts typed by hand.
    await page.fill('#lRent', '5');
    await page.selectOption('#lTenant', 'T-2');
    assert.equal(await page.inputValue('#lRent'), '5');
    await page.selectOption('#lUnit', 'C-1');
    assert.deepEqual([await page.inputValue('#lRent'), await page.inputValue('#lService')], ['8000', '500']);
    await page.selectOption('#lUnit', { index: 2 });
    assert.deepEqual([await page.inputValue('#lRent'), await page.inputValue('#lService')], ['99999', '999']);

    await page.fill('#lEnd', '2027-05-09');
    await page.fill('#lDeposit', '24000.5');
    await page.fill('#lAdvance', '');
    await page.fill('#lDue', '');
    await page.fill('#lW1', ' Witness ');
    await page.fill('#lNote', 'Line one\nLine two');
    await page.click('#saveLease');

    // The deposit received gets its receipt at once, from the series of rent receipts.
    assert.equal(await page.textContent('.modalHead h3'), 'Deposit & Advance Receipt');
    assert.match(await page.textContent('.receiptCopy'), /Receipt no\. 1.*Deposit৳ 24,000\.50.*Total received৳ 24,000\.50.*Twenty-four thousand taka and fifty paisa only/s);
    await page.click('#xModal');
    const stored = await waitForStored(page, (doc) => doc.leases.length === 3);
    const made = stored.leases[2];
    assert.match(made.id, /^L-[0-9A-Z]{11}$/);
    assert.deepEqual(made, {
      id: made.id, agreementNo: 'AGR-2026-003', tenantId: 'T-2', tenant: 'Karim', unit: 'A-1', unitId: 'U4', start: '2026-05-10', end: '2027-05-09',
      monthlyRent: 99999, serviceCharge: 999, deposit: 24000.5, advance: 0, dueDay: 5, increment: 'বার্ষিক ৫%', status: 'active',
      witness1: ' Witness ', witness2: '', note: 'Line one\nLine two',
      moveInReceipt: { serial: 1, date: '2026-05-10', deposit: 24000.5, advance: 0, method: '' }
    });
    assert.equal(stored.lastReceiptSerial, 1);
    assert.deepEqual(stored.leases.slice(0, 2), LEASES);
    assert.deepEqual(stored.units.map((u) => u.status), ['available', 'maintenance', 'occupied', 'occupied']);
    assert.deepEqual(stored.tenants, TENANTS);
    assert.deepEqual((await tableText(page)).rows.map((row) => row[0]), ['AGR-2026-001', 'AGR-2026-002', 'AGR-2026-003']);

    // The next proposal counts the records, whatever their numbers.
    await page.click('[data-add="lease"]');
    assert.equal(await page.inputValue('#lAgr'), 'AGR-2026-004');
    await page.click('#xModal');
    assert.deepEqual(app.errors, []);
  });

  test('the detail window: two panels, dashes for an empty end and note, the second witness only when given', async () => {
    const panels = async (id) => {
      await page.click(`[data-viewlease="${id}"]`);
      const shown = await page.evaluate(() => ({
        title: document.querySelector('.modalHead h3').textContent,
        foot: Array.from(document.querySelectorAll('.modalFoot button')).map((b) => [b.id, b.textContent]),
        grid: document.querySelector('.modalBody > .grid2') !== null,
        panels: Array.from(document.querySelectorAll('.modalBody > .grid2 > .panel')).map((panel) => Array.from(panel.children).map((el) =>
          el.tagName === 'P' ? [el.querySelector('b').textContent, el.textContent] : [el.tagName, el.textContent]))
      }));
      await page.click('#xModal');
      return shown;
    };
    assert.deepEqual(await panels('L-1'), {
      title: 'Agreement Details',
      foot: [['recordHistory', '🕘 History'], ['leaseStatement', '📄 Statement'], ['endLease', 'End agreement']],
      grid: true,
      panels: [
        [['H3', 'AGR-2026-001'], ['Tenant', 'Tenant: Rahim'], ['Unit', 'Unit: C-1'], ['Term', 'Term: 1 Jan 2026 → 31 Dec 2026'],
          ['Monthly rent', 'Monthly rent: ৳ 12,000'], ['Service', 'Service: ৳ 1,000']],
        [['Deposit', 'Deposit: ৳ 24,000'], ['Advance', 'Advance: ৳ 12,000'], ['Due day', 'Due day: 5'], ['Increment', 'Increment: yearly 5%'],
          ['Witnesses', 'Witnesses: Witness One • Witness Two'], ['Terms / note', 'Terms / note: Family']]
      ]
    });
    const second = await panels('L-2');
    // An ended agreement cannot be ended again.
    assert.deepEqual(second.foot, [['recordHistory', '🕘 History'], ['leaseStatement', '📄 Statement']]);
    // The tenant was renamed after the agreement: the copy stays.
    assert.deepEqual([second.panels[0][1], second.panels[0][3]], [['Tenant', 'Tenant: Old Name'], ['Term', 'Term: 1 Jan 2026 → —']]);
    assert.deepEqual(second.panels[1].slice(2), [['Due day', 'Due day: 12'], ['Increment', 'Increment: yearly 5%'],
      ['Witnesses', 'Witnesses: Witness One'], ['Terms / note', 'Terms / note: —']]);

    await page.click('.topbar [data-lang="bn"]');
    const bengali = await panels('L-2');
    assert.equal(bengali.title, 'চুক্তির বিস্তারিত');
    assert.deepEqual(bengali.panels.map((panel) => panel.slice(panel[0][0] === 'H3' ? 1 : 0).map((line) => line[0])), [
      ['ভাড়াটিয়া', 'ইউনিট', 'মেয়াদ', 'মাসিক ভাড়া', 'সার্ভিস'],
      ['জামানত', 'অগ্রিম', 'ভাড়া দেওয়ার দিন', 'ভাড়া বৃদ্ধির নিয়ম', 'সাক্ষী', 'শর্ত/নোট']
    ]);
    assert.equal(bengali.panels[1][2][1], 'ভাড়া দেওয়ার দিন: ১২');
    await page.click('.topbar [data-lang="en"]');
  });
});

describe('a start date and an agreement number of its own', () => {
  test('Save refuses an empty start date and a number another lease holds, in the page\'s language; nothing is stored', async () => {
    const app = await openOnDocument(FIXTURE, { time: MAY });
    const { page } = app;
    try {
      const cases = [
        ['en', 'Enter the start date', 'This agreement number is already given to the agreement of Rahim (C-1)'],
        ['bn', 'শুরুর তারিখ দিন', 'এই চুক্তি নম্বর আগেই Rahim (C-1)-এর চুক্তিতে দেওয়া আছে']
      ];
      for (const [lang, startProblem, numberProblem] of cases) {
        await page.click(`.topbar [data-lang="${lang}"]`);
        await showView(page, 'leases');
        await page.click('[data-add="lease"]');
        // The number as stored in another form: blanks around it and Bengali digits.
        await page.fill('#lAgr', ' AGR-২০২৬-০০১ ');
        await page.fill('#lStart', '');
        await page.click('#saveLease');
        assert.deepEqual([await page.textContent('#lAgrProblem'), await page.textContent('#lStartProblem')], [numberProblem, startProblem], lang);
        assert.deepEqual([await page.getAttribute('#lAgr', 'aria-invalid'), await page.getAttribute('#lStart', 'aria-invalid')], ['true', 'true']);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'lAgr');
        assert.notEqual(await page.$('#saveLease'), null);
        // Only the start date left to mend.
        await page.fill('#lAgr', 'AGR-2026-101');
        await page.click('#saveLease');
        assert.deepEqual([await page.$('#lAgrProblem'), await page.textContent('#lStartProblem')], [null, startProblem], lang);
        assert.deepEqual((await storedDoc(page)).leases, LEASES, lang);
        await closeChangedForm(page);
      }
      await page.click('.topbar [data-lang="en"]');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });

  test('after a lease is deleted the proposal skips the numbers still in use', async () => {
    const app = await openOnDocument(FIXTURE, { time: MAY });
    const { page } = app;
    try {
      await showView(page, 'leases');
      await page.click('[data-add="lease"]');
      assert.equal(await page.inputValue('#lAgr'), 'AGR-2026-003');
      await page.click('#saveLease');
      await waitForStored(page, (doc) => doc.leases.length === 3);

      // Two leases left, numbered 001 and 003: the count proposes 003, which is taken.
      page.once('dialog', (dialog) => dialog.accept());
      await page.click('[data-deltype="leases"][data-delid="L-2"]');
      const stored = await waitForStored(page, (doc) => doc.leases.length === 2);
      assert.deepEqual(stored.leases.map((lease) => lease.agreementNo), ['AGR-2026-001', 'AGR-2026-003']);
      await page.click('[data-add="lease"]');
      assert.equal(await page.inputValue('#lAgr'), 'AGR-2026-004');
      // The first A-1 is let now; the other unit of that code is free.
      await page.selectOption('#lUnit', { index: 2 });
      await page.click('#saveLease');
      assert.deepEqual((await waitForStored(page, (doc) => doc.leases.length === 3)).leases.map((lease) => lease.agreementNo),
        ['AGR-2026-001', 'AGR-2026-003', 'AGR-2026-004']);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});

describe('agreement proposals and empty lists', () => {
  test('the agreement number and the start date both follow the local calendar', async () => {
    const many = Array.from({ length: 999 }, (_, i) => lease(`L-${i}`, `AGR-${i}`, 'T-1', 'Rahim', 'A-1'));
    const cases = [
      // Dhaka is six hours ahead: the new year has begun there, not yet in UTC.
      ['Asia/Dhaka', '2026-12-31T19:30:00Z', LEASES, 'AGR-2027-003', '2027-01-01'],
      // New York is behind: UTC has turned the year, the local clock not yet.
      ['America/New_York', '2027-01-01T02:00:00Z', LEASES, 'AGR-2026-003', '2026-12-31'],
      ['UTC', '2026-05-10T12:00:00Z', many, 'AGR-2026-1000', '2026-05-10']
    ];
    for (const [timezoneId, time, leases, number, start] of cases) {
      const app = await openOnDocument(documentWith({ units: UNITS, tenants: TENANTS, leases }), { timezoneId, time: new Date(time) });
      try {
        await showView(app.page, 'leases');
        await app.page.click('[data-add="lease"]');
        assert.deepEqual([await app.page.inputValue('#lAgr'), await app.page.inputValue('#lStart')], [number, start], timezoneId);
      } finally {
        await app.close();
      }
    }
  });

  test('with no tenant, or no unit outside maintenance, Save says what is missing, stores nothing and the form stays', async () => {
    const cases = [
      ['no tenants', { units: UNITS, tenants: [] }, 0, 3, '#lTenantProblem', 'Choose a tenant'],
      ['every unit under maintenance', { units: [UNITS[1]], tenants: TENANTS, settings: { ...SETTINGS, rentDay: undefined } }, 2, 0,
        '#lUnitProblem', 'Choose a unit']
    ];
    for (const [name, parts, tenantChoices, unitChoices, problem, message] of cases) {
      const doc = documentWith(parts);
      const app = await openOnDocument(doc);
      try {
        const { page } = app;
        await showView(page, 'leases');
        assert.deepEqual((await tableText(page)).rows, [['No data']], name);
        assert.equal(await page.getAttribute('#main td.empty', 'colspan'), '9');
        await page.click('[data-add="lease"]');
        assert.deepEqual([(await choices(page, '#lTenant')).length, (await choices(page, '#lUnit')).length], [tenantChoices, unitChoices], name);
        if (unitChoices === 0) {
          // Nothing to fill from: the amounts keep their 0, and no rent day gives an empty due day.
          assert.deepEqual(await Promise.all(['#lRent', '#lService', '#lDue'].map((s) => page.inputValue(s))), ['0', '0', ''], name);
        }
        await page.click('#saveLease');
        assert.equal(await page.textContent(problem), message, name);
        assert.notEqual(await page.$('#saveLease'), null, name);
        const stored = await storedDoc(page);
        assert.deepEqual([stored.leases, stored.units], [doc.leases, doc.units], name);
        assert.deepEqual(app.errors, [], name);
      } finally {
        await app.close();
      }
    }
  });
});

describe('agreement texts shown as typed', () => {
  test('markup, quotes and ampersands in every text field and in copied names show as typed and run nothing', async () => {
    const app = await openOnDocument(documentWith({
      units: [unit('U1', TRICKY, TRICKY, 100, 10, 'available')],
      tenants: [tenant(TRICKY, TRICKY, TRICKY)]
    }));
    const { page } = app;
    try {
      await showView(page, 'leases');
      await page.click('[data-add="lease"]');
      assert.deepEqual(await choices(page, '#lTenant'), [[TRICKY, `${TRICKY} • ${TRICKY}`]]);
      assert.deepEqual(await choices(page, '#lUnit'), [[TRICKY, `${TRICKY} • ${TRICKY} • ৳ 100`]]);
      for (const id of ['lAgr', 'lIncrement', 'lW1', 'lW2', 'lNote']) await page.fill(`#${id}`, TRICKY);
      await page.click('#saveLease');
      const stored = (await waitForStored(page, (doc) => doc.leases.length === 1)).leases[0];
      for (const key of ['agreementNo', 'tenantId', 'tenant', 'unit', 'increment', 'witness1', 'witness2', 'note']) {
        assert.equal(stored[key], TRICKY, key);
      }
      assert.deepEqual((await tableText(page)).rows[0].slice(0, 3), [TRICKY, TRICKY, TRICKY]);
      await page.click('[data-viewlease]');
      const lines = await page.$$eval('.modalBody .panel > *', (els) => els.map((el) => el.textContent));
      assert.deepEqual(lines.filter((line) => line.includes('<img')), [
        TRICKY, `Tenant: ${TRICKY}`, `Unit: ${TRICKY}`, `Increment: ${TRICKY} Rule not understood, no increase will be proposed`, `Witnesses: ${TRICKY} • ${TRICKY}`, `Terms / note: ${TRICKY}`
      ]);
      assert.equal(await page.$$eval('#main img, #modalRoot img, #main b b, #modalRoot b b', (els) => els.length), 0);
      await page.waitForTimeout(200);
      assert.equal(await page.evaluate(() => window.__ran), undefined);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});
