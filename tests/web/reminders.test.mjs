// Reminders by WhatsApp and SMS: each due line of the dashboard and of the dues list, and a saved
// receipt, link to the tenant's stored number with the message written; the page sends nothing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

// 15 October 2026: leases from September owe two months of 10,500 unless paid.
const OCTOBER = new Date('2026-10-15T12:00:00Z');

const lease = (n, tenantId) => ({
  id: 'L-' + n, agreementNo: 'AGR-' + n, tenantId, tenant: 'Tenant ' + n, unit: 'A-' + n, start: '2026-09-01',
  monthlyRent: 10000, serviceCharge: 500, status: 'active'
});

const DOC = documentWith({
  units: [1, 2, 3, 4].map((n) => ({ id: 'U-' + n, unit: 'A-' + n, property: 'Shapla Villa', status: 'occupied' })),
  tenants: [
    { id: 'T-1', name: 'Tenant 1', phone: '০১৭১১-০০০১০১' },
    { id: 'T-2', name: 'Tenant 2', phone: '+880 1811-000201' },
    { id: 'T-3', name: 'Tenant 3', phone: 'ask the caretaker' },
    { id: 'T-4', name: 'Tenant 4', phone: '01911000401' }
  ],
  leases: [lease(1, 'T-1'), lease(2, 'T-2'), lease(3, 'T-3'), lease(4, 'T-4')],
  payments: [
    { id: 'P-1', tenantId: 'T-2', month: '2026-09', date: '2026-09-05', rent: 10000, service: 500, paid: 10500 },
    { id: 'P-2', tenantId: 'T-2', month: '2026-10', date: '2026-10-05', paid: 4000 },
    { id: 'P-3', tenantId: 'T-4', month: '2026-10', date: '2026-10-05', paid: 21000 }
  ]
});

// Per line: its first bold text and either the message each link carries, or the reason shown instead.
const reminders = (page, lineSelector) => page.$$eval(lineSelector, (lines) => lines.map((line) => {
  const links = Array.from(line.querySelectorAll('a.reminderLink'));
  const note = line.querySelector('.reminderNote');
  return [line.querySelector('b, td').textContent, note ? note.textContent : links.map((a) => {
    const [address, query] = a.getAttribute('href').split('?');
    return [address, decodeURIComponent(query.replace(/^(text|body)=/, '')), a.target, a.rel];
  })];
}));

const WA = (number) => `https://wa.me/${number}`;
const SMS = (number) => `sms:+${number}`;
const both = (number, text) => [[WA(number), text, '_blank', 'noopener noreferrer'], [SMS(number), text, '_blank', 'noopener noreferrer']];

describe('reminders', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(DOC, { time: OCTOBER });
    page = app.page;
    await page.context().route('https://wa.me/**', (route) => route.fulfill({ contentType: 'text/plain', body: 'whatsapp' }));
  });
  after(() => app.close());

  test('due lines of the dashboard carry the message for the stored number; a paid line none; an unreadable number says why', async () => {
    const t1 = 'Dear Tenant 1, Shapla Villa, unit A-1: rent for September 2026 – October 2026 is due: ৳ 21,000. Please pay at your earliest convenience. Thank you.';
    const t2 = 'Dear Tenant 2, Shapla Villa, unit A-2: rent for October 2026 is due: ৳ 6,500. Please pay at your earliest convenience. Thank you.';
    const expected = [
      ['Tenant 1 • A-1', both('8801711000101', t1)],
      ['Tenant 3 • A-3', '📵 A mobile number has digits only'],
      ['Tenant 2 • A-2', both('8801811000201', t2)],
      ['Tenant 4 • A-4', []]
    ];
    assert.deepEqual(await reminders(page, '#main .grid2 > .panel:first-child .rowline'), expected);

    // The link opens beside the page, which stays as it was.
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('.rowline a[data-reminder="whatsapp"]')]);
    await popup.waitForLoadState();
    assert.ok(popup.url().startsWith(WA('8801711000101') + '?text='));
    await popup.close();
    assert.equal(await page.textContent('#main .pagehead h2'), 'Dashboard');

    // The dues list on the reports, and the message in Bengali once the page speaks Bengali.
    await page.click('.topbar [data-lang="bn"], .app-shell [data-lang="bn"]');
    await showView(page, 'reports');
    const bn = await reminders(page, '#main tbody tr:has(.reminderLinks, .reminderNote)');
    assert.deepEqual(bn.map(([name, shown]) => [name, Array.isArray(shown) ? shown.map(([address]) => address) : shown]), [
      ['Tenant 1', [WA('8801711000101'), SMS('8801711000101')]],
      ['Tenant 3', '📵 মোবাইল নম্বরে শুধু সংখ্যা থাকবে'],
      ['Tenant 2', [WA('8801811000201'), SMS('8801811000201')]]
    ]);
    assert.equal(bn[0][1][0][1],
      'প্রিয় Tenant 1, Shapla Villa, ইউনিট A-১: সেপ্টেম্বর ২০২৬ – অক্টোবর ২০২৬ মাসের ভাড়া বাবদ ৳ ২১,০০০ বকেয়া আছে। অনুগ্রহ করে পরিশোধ করুন। ধন্যবাদ।');
    await page.click('.topbar [data-lang="en"], .app-shell [data-lang="en"]');
    assert.deepEqual(app.errors, []);
  });

  test('a saved receipt offers its summary to the tenant\'s number', async () => {
    await showView(page, 'payments');
    await page.click('[data-add="payment"]');
    await page.selectOption('#pLease', 'L-1');
    await page.fill('#pPaid', '15000');
    await page.click('#savePayment');
    await page.waitForSelector('.modal .receipt');
    const shown = await reminders(page, '.modal');
    assert.deepEqual(shown[0][1], both('8801711000101',
      'Shapla Villa, Receipt no. 1, 15 Oct 2026. Tenant 1, unit A-1: received ৳ 15,000 for October 2026. Balance remaining: ৳ 6,000. Thank you.'));
    assert.deepEqual(app.errors, []);
  });
});
