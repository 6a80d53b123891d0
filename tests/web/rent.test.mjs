// Rent collection, utility bills and receipts: the lists, the amounts the forms propose, saving, the
// receipt that opens at once and prints alone, and text that must show as typed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { closeChangedForm, storedDoc, waitForStored } from './lib/app.mjs';
import {
  SETTINGS, TRICKY, documentWith, openOnDocument, showView, formFields, choices, modalParts, tableText
} from './lib/rental.mjs';

const lease = (id, tenantId, tenant, unit, monthlyRent, serviceCharge, status = 'active', start = '2026-09-01', end = '') => ({
  id, agreementNo: `AGR-${id}`, tenantId, tenant, unit, start, end, monthlyRent, serviceCharge,
  deposit: 0, advance: 0, dueDay: 5, increment: '', status, witness1: '', witness2: '', note: ''
});
const bill = (id, tenantId, tenant, unit, month, electric, gas, water, service, other, note = '') => ({
  id, tenantId, tenant, unit, month, electric, gas, water, service, other, note
});
// Payments of a former tenant with no agreement left: their receipts show the amounts written on them.
const payment = (id, month, amounts, more = {}) => ({
  id, tenantId: 'T-OLD', tenant: 'Rahim', unit: 'A-1', month, date: `${month}-04`,
  rent: 0, service: 0, utility: 0, other: 0, discount: 0, paid: 0, method: 'নগদ', note: 'old', ...amounts, ...more
});

const LEASES = [
  lease('L-1', 'T-1', 'Rahim', 'A-1', 12000, 1000),
  lease('L-2', 'T-2', 'Karim', 'B-1', 16000, 1200),
  lease('L-3', 'T-1', 'Rahim', 'Z-9', 1, 1, 'ended', '2026-01-01', '2026-03-31')
];
const BILLS = [
  bill('UB-1', 'T-2', 'Karim', 'B-1', '2026-09', 500, 0, 0, 1200, 0),
  bill('UB-2', 'T-1', 'Rahim', 'A-1', '2026-08', 700, 0, 0, 1000, 50),
  bill('UB-3', 'T-1', 'Rahim', 'A-1', '2026-09', 1250, 450, 100, 1000, 0, 'meter 123'),
  bill('UB-4', 'T-1', 'Rahim', 'A-1', '2026-09', 9, 9, 9, 9, 9)
];
const PAYMENTS = [
  payment('RC-1', '2026-08', { rent: 12000, service: 1000, utility: 750, paid: 13750 }),
  // A discount above the other amounts: a negative total.
  payment('RC-2', '2026-09', { rent: 100, discount: 600, paid: 0 }, { method: 'বিকাশ' }),
  // A record without its `other` amount: the total is no number and shows as 0.
  (({ other, ...rest }) => rest)(payment('RC-3', '2026-09', { rent: 5, paid: 5 }))
];
const FIXTURE = documentWith({
  tenants: [{ id: 'T-1', name: 'Rahim', phone: '1' }, { id: 'T-2', name: 'Karim', phone: '2' }],
  leases: LEASES,
  utilities: BILLS,
  payments: PAYMENTS
});

// 15 September 2026, midday UTC.
const SEPTEMBER = new Date('2026-09-15T12:00:00Z');
// Stored as the Bengali word, shown in the page's language.
const METHODS = [['নগদ', 'Cash'], ['বিকাশ', 'bKash'], ['নগদ মোবাইল', 'Nagad'], ['ব্যাংক', 'Bank'], ['কার্ড', 'Card']];

const amounts = (page) => Promise.all(['pRent', 'pService', 'pUtility', 'pOther', 'pDiscount', 'pPaid'].map((id) => page.inputValue(`#${id}`)));

// The receipt as shown: its two copies, which must read the same but for their label; of the first,
// the head's two sides, the line above the tables, the tables' label and value pairs, the amount in
// words and the signature captions.
const readReceipt = (page) => page.evaluate(() => {
  const sheet = document.querySelector('.modalBody > .receipt.printable');
  const copies = Array.from(sheet.querySelectorAll('.receiptCopy'));
  const parts = (el) => Array.from(el.children).map((child) => [child.tagName, child.textContent]);
  const [left, right] = copies[0].querySelector('.receiptHead').children;
  const unlabelled = (copy) => copy.textContent.replace(copy.querySelector('.copyLabel').textContent, '');
  return {
    printables: document.querySelectorAll('.printable').length,
    copies: copies.map((copy) => copy.querySelector('.copyLabel').textContent),
    same: copies.length === 2 && unlabelled(copies[0]) === unlabelled(copies[1]),
    left: parts(left),
    right: parts(right),
    rightAlign: getComputedStyle(right).textAlign,
    party: copies[0].querySelector('.receiptParty').textContent,
    rows: Array.from(copies[0].querySelectorAll('table tr')).map((tr) => [tr.cells[0].tagName, tr.cells[0].textContent, tr.cells[1].textContent]),
    words: copies[0].querySelector('.inWords').textContent,
    signature: Array.from(copies[0].querySelector('.signature').children).map((el) => el.textContent)
  };
});

describe('rent collection and receipts', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(FIXTURE, { time: SEPTEMBER });
    page = app.page;
    await showView(page, 'payments');
  });
  after(() => app.close());

  test('the list: newest first, total bill with a minus sign when negative, 0 for a record missing an amount', async () => {
    assert.equal(await page.textContent('#main .pagehead h2'), 'Rent Collection & Receipts');
    assert.equal(await page.textContent('#main .pagehead p'), 'Monthly rent, service, utility, other charges and receipts');
    assert.equal(await page.textContent('#main .pagehead [data-add="payment"]'), '＋ Receive rent');
    assert.deepEqual(await tableText(page), {
      headers: ['Receipt', 'Month', 'Tenant', 'Date', 'Total bill', 'Paid', 'Method', 'Action'],
      rows: [
        ['RC-3', 'September 2026', 'Rahim\nA-1', '4 Sep 2026', '৳ 0', '৳ 5', 'Cash', '🧾 Receipt Delete'],
        ['RC-2', 'September 2026', 'Rahim\nA-1', '4 Sep 2026', '৳ -500', '৳ 0', 'bKash', '🧾 Receipt Delete'],
        ['RC-1', 'August 2026', 'Rahim\nA-1', '4 Aug 2026', '৳ 13,750', '৳ 13,750', 'Cash', '🧾 Receipt Delete']
      ]
    });
    const marks = await page.$eval('#main tbody tr', (row) => ({
      bold: Array.from(row.querySelectorAll('b')).map((b) => b.textContent),
      small: row.cells[2].querySelector('small').textContent,
      receipt: [row.cells[7].querySelector('[data-receipt]').className, row.cells[7].querySelector('[data-receipt]').dataset.receipt],
      del: [row.cells[7].querySelector('[data-deltype]').dataset.deltype, row.cells[7].querySelector('[data-deltype]').dataset.delid]
    }));
    assert.deepEqual(marks, { bold: ['RC-3', '৳ 5'], small: 'A-1', receipt: ['ghost mini', 'RC-3'], del: ['payments', 'RC-3'] });

    await page.click('.topbar [data-lang="bn"]');
    assert.equal(await page.textContent('#main .pagehead h2'), 'ভাড়া আদায় ও রসিদ');
    assert.equal(await page.textContent('#main .pagehead p'), 'মাসিক ভাড়া, সার্ভিস, ইউটিলিটি, অন্যান্য চার্জ ও রসিদ');
    assert.equal(await page.textContent('#main .pagehead [data-add="payment"]'), '＋ ভাড়া গ্রহণ');
    const bengali = await tableText(page);
    assert.deepEqual(bengali.headers, ['রসিদ', 'মাস', 'ভাড়াটিয়া', 'তারিখ', 'মোট বিল', 'আদায়', 'পদ্ধতি', 'কার্যক্রম']);
    assert.deepEqual(bengali.rows[1].slice(4), ['৳ -৫০০', '৳ ০', 'বিকাশ', '🧾 রসিদ মুছুন']);
    await page.click('.topbar [data-lang="en"]');
  });

  test('the form fills rent and service from the agreement and utility from its tenant\'s first bill of the month', async () => {
    await page.click('[data-add="payment"]');
    assert.deepEqual(await modalParts(page), {
      title: 'Receive Rent',
      foot: [['cancelModal', 'ghost', 'Cancel'], ['savePayment', 'primary', 'Save & receipt']]
    });
    // Rent 12000 from the agreement; every bill the account holds for September gives the utility:
    // 1250 + 450 + 100 + 0, 9 + 9 + 9 + 9, and August's 700 + 50 from before the lease began; the first
    // of them names the service charge, 1000.
    assert.deepEqual(await formFields(page), [
      ['pLease', 'Agreement / Tenant', 'select', 'L-1', 'span2'],
      ['pMonth', 'Rent month', 'month', '2026-09', ''],
      ['pDate', 'Payment date', 'date', '2026-09-15', ''],
      ['pRent', 'Rent', 'number', '12000', ''],
      ['pService', 'Service', 'number', '1000', ''],
      ['pUtility', 'Utility', 'number', '2586', ''],
      ['pOther', 'Other', 'number', '0', ''],
      ['pDiscount', 'Discount', 'number', '0', ''],
      ['pPaid', 'Paid', 'number', '15586', ''],
      ['pMethod', 'Method', 'select', 'নগদ', ''],
      ['pNote', 'Note', 'text', '', 'span2']
    ]);
    assert.deepEqual(await choices(page, '#pLease'), [['L-1', 'Rahim • A-1'], ['L-2', 'Karim • B-1']]);
    assert.deepEqual(await choices(page, '#pMethod'), METHODS);

    assert.equal(await page.textContent('#pPrevious'),
      "Previous balance: ৳ 0 • rent from the agreement, service charge from this month's bill, utility from 3 bills of this month");

    // Typing recomputes nothing; a change of month or agreement overwrites rent, service, utility and paid.
    await page.fill('#pRent', '1');
    await page.fill('#pOther', '100');
    await page.fill('#pDiscount', '50');
    assert.deepEqual(await amounts(page), ['1', '1000', '2586', '100', '50', '15586']);
    // October brings September forward: 15586. A month before the lease began, or none, is the
    // lease's first or last month, as the account counts it.
    const fromBill = "service charge from this month's bill";
    const cases = [
      ['L-1', '2026-10', ['12000', '1000', '0', '100', '50', '28586'], 'Previous balance: ৳ 15,586 • rent from the agreement, service charge from the agreement, no utility bill for this month'],
      ['L-1', '2026-08', ['12000', '1000', '2586', '100', '50', '15586'], `Previous balance: ৳ 0 • rent from the agreement, ${fromBill}, utility from 3 bills of this month`],
      ['L-2', '2026-09', ['16000', '1200', '500', '100', '50', '17700'], `Previous balance: ৳ 0 • rent from the agreement, ${fromBill}, utility from 1 bill of this month`],
      ['L-2', '', ['16000', '1200', '500', '100', '50', '17700'], `Previous balance: ৳ 0 • rent from the agreement, ${fromBill}, utility from 1 bill of this month`]
    ];
    for (const [choice, month, expected, previous] of cases) {
      await page.selectOption('#pLease', choice);
      await page.fill('#pMonth', month);
      assert.deepEqual(await amounts(page), expected, `${choice} ${month}`);
      assert.equal(await page.textContent('#pPrevious'), previous, `${choice} ${month}`);
    }
    assert.deepEqual(await closeChangedForm(page), { type: 'confirm', message: 'Discard your changes?' });
    assert.equal(await page.$('.modal'), null);
    assert.deepEqual(app.errors, []);
  });

  test('saving appends the payment, lists it first and opens its receipt at once', async () => {
    await page.click('[data-add="payment"]');
    await page.fill('#pOther', '200');
    await page.fill('#pDiscount', '');
    await page.fill('#pPaid', '15000.5');
    await page.selectOption('#pMethod', 'নগদ মোবাইল');
    await page.fill('#pNote', ' September ');
    await page.click('#savePayment');

    assert.equal((await modalParts(page)).title, 'Rent Receipt');
    const stored = await waitForStored(page, (doc) => doc.payments.length === 4);
    const made = stored.payments[3];
    assert.match(made.id, /^RC-[0-9A-Z]{11}$/);
    assert.deepEqual(made, {
      id: made.id, tenantId: 'T-1', tenant: 'Rahim', unit: 'A-1', month: '2026-09', date: '2026-09-15',
      rent: 12000, service: 1000, utility: 2586, other: 200, discount: 0, paid: 15000.5, method: 'নগদ মোবাইল', note: ' September ',
      serial: 1,
      // What its receipt prints from now on.
      receiptFigures: {
        previous: 0, charges: { rent: 12000, service: 1000, utility: 2586, other: 200, discount: 0 },
        billed: 15786, payable: 15786, received: 15000.5, remaining: 785.5
      }
    });
    assert.deepEqual(stored.payments.slice(0, 3), PAYMENTS);
    assert.equal(stored.lastReceiptSerial, 1);
    // The receipt charges what the account charges: every bill of the month, and August's from before
    // the lease began.
    const shown = await readReceipt(page);
    assert.deepEqual([shown.right[2][1], shown.rows.map((row) => row[2])], ['Receipt no. 1', [
      '৳ 12,000', '৳ 1,000', '৳ 2,586', '৳ 200', '৳ 0', '৳ 15,786',
      '৳ 0', '৳ 15,786', '৳ 15,000.50', '৳ 785.50', 'Nagad', ' September '
    ]]);
    assert.equal(shown.words, 'In words: Fifteen thousand taka and fifty paisa only');

    await page.click('#xModal');
    const rows = (await tableText(page)).rows;
    // Listed under the number its receipt is printed with.
    assert.deepEqual(rows[0], ['1', 'September 2026', 'Rahim\nA-1', '15 Sep 2026', '৳ 15,786', '৳ 15,000.50', 'Nagad', '🧾 Receipt Delete']);
    assert.deepEqual(rows.slice(1).map((row) => row[0]), ['RC-3', 'RC-2', 'RC-1']);

    // The month is billed now: the next payment for it proposes only what is still owed.
    await page.click('[data-add="payment"]');
    assert.deepEqual(await amounts(page), ['0', '0', '0', '0', '0', '785.5']);
    assert.equal(await page.textContent('#pPrevious'), 'Previous balance: ৳ 785.50 • this month was billed on an earlier receipt');
    await page.fill('#pPaid', '1000');
    await page.click('#savePayment');
    const second = await readReceipt(page);
    assert.deepEqual([second.right[2][1], second.rows.map((row) => row[2]).slice(5, 10)],
      ['Receipt no. 2', ['৳ 0', '৳ 785.50', '৳ 785.50', '৳ 1,000', '৳ 214.50 (advance)']]);
    await page.click('#xModal');

    // Deleting the newest payment does not free its serial.
    page.once('dialog', (dialog) => dialog.accept());
    await page.click('#main tbody tr:first-child [data-deltype]');
    await page.click('[data-add="payment"]');
    await page.click('#savePayment');
    assert.equal((await readReceipt(page)).right[2][1], 'Receipt no. 3');
    await page.click('#xModal');
    assert.deepEqual(app.errors, []);
  });

  test('the receipt: two copies alike, the owner and settings at the head, charges, balances, the amount in words', async () => {
    await page.evaluate(() => { window.print = () => { window.printed = (window.printed || 0) + 1; }; });
    await page.click('[data-receipt="RC-2"]');
    assert.deepEqual(await modalParts(page), { title: 'Rent Receipt', foot: [['recordHistory', 'ghost', '🕘 History'], ['printReceipt', 'primary', '🖨 Print']] });
    assert.deepEqual(await readReceipt(page), {
      printables: 1,
      copies: ["Tenant's copy", "Counterfoil (landlord's copy)"],
      same: true,
      left: [['H2', SETTINGS.name], ['P', SETTINGS.address], ['P', `Owner: ${SETTINGS.owner} • ${SETTINGS.phone}`]],
      right: [['H3', 'RENT RECEIPT'], ['P', "Tenant's copy"], ['P', 'Receipt no. RC-2'], ['P', 'Date: 4 Sep 2026']],
      rightAlign: 'right',
      party: 'Tenant: Rahim • Unit: A-1 • Rent month: September 2026',
      rows: [
        ['TH', 'Rent', '৳ 100'], ['TH', 'Service', '৳ 0'], ['TH', 'Utility', '৳ 0'], ['TH', 'Other', '৳ 0'], ['TH', 'Discount', '৳ 600'],
        ['TH', 'Billed on this receipt', '৳ -500'],
        ['TH', 'Previous balance', '৳ 0'], ['TH', 'Total payable', '৳ 500 (advance)'], ['TH', 'Received', '৳ 0'],
        ['TH', 'Balance remaining', '৳ 500 (advance)'], ['TH', 'Method', 'bKash'], ['TH', 'Note', 'old']
      ],
      words: 'In words: Zero taka only',
      signature: ['Tenant Signature', 'Owner / Manager']
    });
    await page.click('#printReceipt');
    assert.equal(await page.evaluate(() => window.printed), 1);
    // The print button stays in view at 1366x768 however long the sheet.
    const button = await page.locator('#printReceipt').boundingBox();
    assert.ok(button.y >= 0 && button.y + button.height <= 768, JSON.stringify(button));
    await page.click('#xModal');

    await page.click('.topbar [data-lang="bn"]');
    await page.click('[data-receipt="RC-1"]');
    const bengali = await readReceipt(page);
    assert.deepEqual(await modalParts(page), { title: 'ভাড়া রসিদ', foot: [['recordHistory', 'ghost', '🕘 ইতিহাস'], ['printReceipt', 'primary', '🖨 প্রিন্ট']] });
    assert.deepEqual([bengali.right[0][1], bengali.copies], ['ভাড়া রসিদ', ['ভাড়াটিয়ার কপি', 'মুড়ি (বাড়িওয়ালার কপি)']]);
    assert.deepEqual(bengali.rows.map((row) => row[1]), ['বাড়ি ভাড়া', 'সার্ভিস চার্জ', 'ইউটিলিটি', 'অন্যান্য', 'ছাড়', 'এই রসিদের বিল',
      'আগের বকেয়া', 'মোট প্রদেয়', 'আদায়', 'অবশিষ্ট বকেয়া', 'পদ্ধতি', 'নোট']);
    assert.equal(bengali.rows[8][2], '৳ ১৩,৭৫০');
    assert.equal(bengali.words, 'কথায়: তেরো হাজার সাতশত পঞ্চাশ টাকা মাত্র');
    assert.deepEqual(bengali.signature, ['ভাড়াটিয়ার স্বাক্ষর', 'বাড়িওয়ালা/ম্যানেজার']);
    await page.click('#xModal');
    await page.click('.topbar [data-lang="en"]');
  });

  test('printing shows the receipt alone on white, without the dialog\'s head and foot', async () => {
    await page.click('[data-receipt="RC-1"]');
    await page.emulateMedia({ media: 'print' });
    try {
      const shown = await page.evaluate(() => {
        const sheet = document.querySelector('.printable');
        const box = sheet.getBoundingClientRect();
        return {
          outside: Array.from(document.body.querySelectorAll('*'))
            .filter((el) => !sheet.contains(el) && getComputedStyle(el).visibility === 'visible').length,
          inside: [...new Set([sheet, ...sheet.querySelectorAll('*')].map((el) => getComputedStyle(el).visibility))],
          ground: getComputedStyle(sheet).backgroundColor,
          ink: getComputedStyle(sheet).color,
          head: getComputedStyle(document.querySelector('.modalHead')).display,
          foot: getComputedStyle(document.querySelector('.modalFoot')).display,
          box: [box.left, box.top, box.width === window.innerWidth]
        };
      });
      assert.deepEqual(shown, {
        outside: 0, inside: ['visible'], ground: 'rgb(255, 255, 255)', ink: 'rgb(0, 0, 0)', head: 'none', foot: 'none', box: [0, 0, true]
      });
      const shot = join(tmpdir(), 'tovra-receipt-print.png');
      await page.screenshot({ path: shot, fullPage: true });
      console.log(`# printed receipt: ${shot}`);
    } finally {
      await page.emulateMedia({ media: 'screen' });
      await page.click('#xModal');
    }
  });
});

describe('utility bills', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(FIXTURE, { time: SEPTEMBER });
    page = app.page;
    await showView(page, 'utilities');
  });
  after(() => app.close());

  test('the list: newest first, the total with the service charge, no note', async () => {
    assert.equal(await page.textContent('#main .pagehead h2'), 'Utility Bills');
    assert.equal(await page.textContent('#main .pagehead p'), 'Electricity, gas, water, service charge and other bills');
    assert.equal(await page.textContent('#main .pagehead [data-add="utility"]'), '＋ Add bill');
    assert.deepEqual(await tableText(page), {
      headers: ['Month', 'Tenant', 'Electric', 'Gas', 'Water', 'Service', 'Other', 'Total', 'Action'],
      rows: [
        ['September 2026', 'Rahim\nA-1', '৳ 9', '৳ 9', '৳ 9', '৳ 9', '৳ 9', '৳ 45', 'Delete'],
        ['September 2026', 'Rahim\nA-1', '৳ 1,250', '৳ 450', '৳ 100', '৳ 1,000', '৳ 0', '৳ 2,800', 'Delete'],
        ['August 2026', 'Rahim\nA-1', '৳ 700', '৳ 0', '৳ 0', '৳ 1,000', '৳ 50', '৳ 1,750', 'Delete'],
        ['September 2026', 'Karim\nB-1', '৳ 500', '৳ 0', '৳ 0', '৳ 1,200', '৳ 0', '৳ 1,700', 'Delete']
      ]
    });
    assert.equal(await page.$eval('#main tbody tr', (row) => row.cells[7].querySelector('b').textContent), '৳ 45');
    assert.deepEqual(await page.$eval('#main tbody tr', (row) => [row.cells[8].querySelector('[data-deltype]').dataset.deltype, row.cells[8].querySelector('[data-deltype]').dataset.delid]), ['utilities', 'UB-4']);

    await page.click('.topbar [data-lang="bn"]');
    assert.equal(await page.textContent('#main .pagehead h2'), 'ইউটিলিটি বিল');
    assert.equal(await page.textContent('#main .pagehead p'), 'বিদ্যুৎ, গ্যাস, পানি, সার্ভিস চার্জ ও অন্যান্য বিল');
    assert.equal(await page.textContent('#main .pagehead [data-add="utility"]'), '＋ নতুন বিল');
    assert.deepEqual((await tableText(page)).headers, ['মাস', 'ভাড়াটিয়া', 'বিদ্যুৎ', 'গ্যাস', 'পানি', 'সার্ভিস', 'অন্যান্য', 'মোট', 'কার্যক্রম']);
    await page.click('[data-add="utility"]');
    assert.deepEqual((await formFields(page)).map((f) => f[1]), ['ভাড়াটিয়া', 'মাস', 'বিদ্যুৎ', 'গ্যাস', 'পানি', 'সার্ভিস চার্জ', 'অন্যান্য', 'নোট/মিটার রিডিং']);
    assert.deepEqual(await modalParts(page), { title: 'ইউটিলিটি বিল যোগ', foot: [['cancelModal', 'ghost', 'বাতিল'], ['saveUtility', 'primary', 'সংরক্ষণ']] });
    await page.click('#cancelModal');
    await page.click('.topbar [data-lang="en"]');
  });

  test('the form takes the service charge from the agreement; saving appends the bill and lists it first', async () => {
    await page.click('[data-add="utility"]');
    assert.equal((await modalParts(page)).title, 'Add Utility Bill');
    assert.deepEqual(await formFields(page), [
      ['ubLease', 'Tenant', 'select', 'L-1', 'span2'],
      ['ubMonth', 'Month', 'month', '2026-09', ''],
      ['ubElectric', 'Electricity', 'number', '0', ''],
      ['ubGas', 'Gas', 'number', '0', ''],
      ['ubWater', 'Water', 'number', '0', ''],
      ['ubService', 'Service charge', 'number', '1000', ''],
      ['ubOther', 'Other', 'number', '0', ''],
      ['ubNote', 'Note / meter reading', 'textarea', '', 'span3']
    ]);
    assert.deepEqual(await choices(page, '#ubLease'), [['L-1', 'Rahim • A-1'], ['L-2', 'Karim • B-1']]);
    await page.fill('#ubService', '5');
    await page.selectOption('#ubLease', 'L-2');
    assert.equal(await page.inputValue('#ubService'), '1200');
    await page.fill('#ubMonth', '2026-10');
    await page.fill('#ubElectric', '1500.25');
    await page.fill('#ubGas', '');
    await page.fill('#ubWater', '-10');
    await page.fill('#ubNote', 'reading 4567\nchecked');
    await page.click('#saveUtility');
    // A negative amount is refused next to its field; the form keeps what was typed.
    assert.equal(await page.textContent('#ubWaterProblem'), 'Must be 0 or more');
    assert.equal(await page.inputValue('#ubElectric'), '1500.25');
    await page.fill('#ubWater', '10');
    await page.click('#saveUtility');

    assert.equal(await page.$('.modal'), null);
    const stored = await waitForStored(page, (doc) => doc.utilities.length === 5);
    const made = stored.utilities[4];
    assert.match(made.id, /^UB-[0-9A-Z]{11}$/);
    assert.deepEqual(made, {
      id: made.id, tenantId: 'T-2', tenant: 'Karim', unit: 'B-1', month: '2026-10',
      electric: 1500.25, gas: 0, water: 10, service: 1200, other: 0, note: 'reading 4567\nchecked'
    });
    assert.deepEqual(stored.utilities.slice(0, 4), BILLS);
    assert.deepEqual((await tableText(page)).rows[0], ['October 2026', 'Karim\nB-1', '৳ 1,500.25', '৳ 0', '৳ 10', '৳ 1,200', '৳ 0', '৳ 2,710.25', 'Delete']);
    assert.deepEqual(app.errors, []);
  });
});

describe('rent and bills without an active agreement', () => {
  test('the choice lists are empty, the amounts stay 0 and Save asks for an agreement and stores nothing', async () => {
    const doc = documentWith({ tenants: FIXTURE.tenants, leases: [LEASES[2]], utilities: BILLS });
    const app = await openOnDocument(doc, { time: SEPTEMBER });
    const { page } = app;
    try {
      for (const [view, kind, list, saveId, amountIds] of [
        ['payments', 'payment', '#pLease', '#savePayment', ['pRent', 'pService', 'pUtility', 'pPaid']],
        ['utilities', 'utility', '#ubLease', '#saveUtility', ['ubService']]
      ]) {
        await showView(page, view);
        await page.click(`[data-add="${kind}"]`);
        assert.deepEqual(await choices(page, list), [], view);
        assert.deepEqual(await Promise.all(amountIds.map((id) => page.inputValue(`#${id}`))), amountIds.map(() => '0'), view);
        await page.click(saveId);
        assert.equal(await page.textContent(`${list}Problem`), 'Choose an active agreement', view);
        assert.notEqual(await page.$(saveId), null, view);
        await page.click('#cancelModal');
      }
      const stored = await storedDoc(page);
      assert.deepEqual([stored.payments, stored.utilities], [[], BILLS]);
      await showView(page, 'payments');
      assert.deepEqual((await tableText(page)).rows, [['No data']]);
      assert.equal(await page.getAttribute('#main td.empty', 'colspan'), '8');
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});

describe('proposed month and date', () => {
  test('follow the local calendar: at 03:00 on 1 October in Dhaka the rent month is October, though UTC still reads September', async () => {
    const app = await openOnDocument(FIXTURE, { timezoneId: 'Asia/Dhaka', time: new Date('2026-09-30T21:00:00Z') });
    const { page } = app;
    try {
      await showView(page, 'payments');
      await page.click('[data-add="payment"]');
      assert.deepEqual([await page.inputValue('#pMonth'), await page.inputValue('#pDate'), await page.inputValue('#pUtility')],
        ['2026-10', '2026-10-01', '0']);
      await page.click('#cancelModal');
      await showView(page, 'utilities');
      await page.click('[data-add="utility"]');
      assert.equal(await page.inputValue('#ubMonth'), '2026-10');
    } finally {
      await app.close();
    }
  });
});

describe('rent texts shown as typed', () => {
  test('markup, quotes and ampersands in copied names, settings, method and notes show as typed and run nothing', async () => {
    const doc = documentWith({
      settings: { ...SETTINGS, name: TRICKY, address: TRICKY, phone: TRICKY },
      tenants: [{ id: TRICKY, name: TRICKY, phone: TRICKY }],
      leases: [lease(TRICKY, TRICKY, TRICKY, TRICKY, 100, 10)],
      payments: [payment(TRICKY, TRICKY, { rent: 1 }, { tenantId: TRICKY, tenant: TRICKY, unit: TRICKY, date: TRICKY, method: TRICKY })]
    });
    const app = await openOnDocument(doc, { time: SEPTEMBER });
    const { page } = app;
    try {
      await showView(page, 'payments');
      assert.deepEqual((await tableText(page)).rows[0].slice(0, 4), [TRICKY, TRICKY, `${TRICKY}\n${TRICKY}`, TRICKY]);
      assert.equal((await tableText(page)).rows[0][6], TRICKY);
      await page.click('[data-receipt]');
      const shown = await readReceipt(page);
      assert.deepEqual([shown.left.map((p) => p[1]), shown.right.slice(2).map((p) => p[1])],
        [[TRICKY, TRICKY, `Owner: ${SETTINGS.owner} • ${TRICKY}`], [`Receipt no. ${TRICKY}`, `Date: ${TRICKY}`]]);
      assert.equal(shown.party, `Tenant: ${TRICKY} • Unit: ${TRICKY} • Rent month: ${TRICKY}`);
      assert.deepEqual(shown.rows.filter((row) => row[2] === TRICKY).map((row) => row[1]), ['Method']);
      await page.click('#xModal');

      await page.click('[data-add="payment"]');
      assert.deepEqual(await choices(page, '#pLease'), [[TRICKY, `${TRICKY} • ${TRICKY}`]]);
      await page.fill('#pNote', TRICKY);
      await page.click('#savePayment');
      const afterPayment = await waitForStored(page, (stored) => stored.payments.length === 2);
      assert.deepEqual([afterPayment.payments[1].tenantId, afterPayment.payments[1].tenant, afterPayment.payments[1].unit, afterPayment.payments[1].note],
        [TRICKY, TRICKY, TRICKY, TRICKY]);
      assert.deepEqual([(await readReceipt(page)).party, (await readReceipt(page)).rows[11][2]],
        [`Tenant: ${TRICKY} • Unit: ${TRICKY} • Rent month: September 2026`, TRICKY]);
      await page.click('#xModal');

      await showView(page, 'utilities');
      await page.click('[data-add="utility"]');
      await page.fill('#ubNote', TRICKY);
      await page.click('#saveUtility');
      const afterBill = await waitForStored(page, (stored) => stored.utilities.length === 1);
      assert.deepEqual([afterBill.utilities[0].tenant, afterBill.utilities[0].unit, afterBill.utilities[0].note], [TRICKY, TRICKY, TRICKY]);
      assert.equal((await tableText(page)).rows[0][1], `${TRICKY}\n${TRICKY}`);

      assert.equal(await page.$$eval('#main img, #modalRoot img, b b', (els) => els.length), 0);
      await page.waitForTimeout(200);
      assert.equal(await page.evaluate(() => window.__ran), undefined);
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});
