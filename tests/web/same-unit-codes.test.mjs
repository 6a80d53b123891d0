// Two buildings with a flat "1A" each and one tenant in both: every figure, form and paper follows
// the unit a record was made for, never the first unit with its code.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitForStored } from './lib/app.mjs';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

const OCTOBER = new Date('2026-10-15T12:00:00Z');
const NILA = 'Nila Tower';
const SHAPLA = 'Shapla Villa';

const unit = (id, property, code) => ({ id, property, unit: code, floor: '1', type: '', rent: 0, service: 0, status: 'occupied', meters: '', note: '' });
const lease = (id, unitId, monthlyRent) => ({
  id, agreementNo: 'AGR-' + id, tenantId: 'T-1', tenant: 'Rahim', unit: '1A', unitId, start: '2026-10-01', end: '',
  monthlyRent, serviceCharge: 0, deposit: 0, advance: 0, dueDay: 5, increment: '', status: 'active'
});

// The Shapla lease stands first, the Nila unit first: the first "1A" is never the Shapla one.
const DOC = documentWith({
  units: [unit('U-N', NILA, '1A'), unit('U-S', SHAPLA, '1A')],
  tenants: [{ id: 'T-1', name: 'Rahim', phone: '01711000001' }],
  leases: [lease('L-S', 'U-S', 40000), lease('L-N', 'U-N', 10000)],
  utilities: [{ id: 'UB-S', tenantId: 'T-1', tenant: 'Rahim', unit: '1A', unitId: 'U-S', month: '2026-10', electric: 700, gas: 0, water: 0, service: '', other: 0 }],
  payments: [{ id: 'RC-N', serial: 1, tenantId: 'T-1', tenant: 'Rahim', unit: '1A', unitId: 'U-N', month: '2026-10', date: '2026-10-05',
    rent: 10000, service: 0, utility: 0, other: 0, discount: 0, paid: 10000, method: 'নগদ', note: '' }]
});

const amounts = (page) => Promise.all(['pRent', 'pService', 'pUtility', 'pPaid'].map((id) => page.inputValue(`#${id}`)));
const reminderText = (link) => decodeURIComponent(link.split('?')[1].replace(/^text=/, ''));

describe('two buildings with the same unit code', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(DOC, { time: OCTOBER });
    page = app.page;
  });
  after(() => app.close());

  test('the dashboard owes the Shapla flat its rent and bill, and its reminder names Shapla', async () => {
    const lines = await page.$$eval('#main .grid2 .panel:first-child .rowline', (rows) => rows.map((row) => ({
      text: row.textContent, link: row.querySelector('a[data-reminder="whatsapp"]')?.getAttribute('href') || ''
    })));
    assert.equal(lines.length, 2);
    const [owing, paid] = lines;
    assert.match(owing.text, /Due • ৳ 40,700/);
    assert.match(paid.text, /Paid/);
    assert.match(reminderText(owing.link), new RegExp(`${SHAPLA}, unit 1A: rent for October 2026 is due: ৳ 40,700`));
  });

  test('the rent form proposes each flat its own bill, and the receipt names the building', async () => {
    await showView(page, 'payments');
    await page.click('[data-add="payment"]');
    await page.selectOption('#pLease', 'L-N');
    assert.deepEqual(await amounts(page), ['0', '0', '0', '0'], 'the Nila flat was paid for October');
    await page.selectOption('#pLease', 'L-S');
    assert.deepEqual(await amounts(page), ['40000', '0', '700', '40700']);
    await page.click('#savePayment');
    const stored = await waitForStored(page, (doc) => doc.payments.length === 2);
    assert.deepEqual([stored.payments[1].unitId, stored.payments[1].receiptFigures.remaining], ['U-S', 0]);
    assert.match(await page.textContent('.receiptCopy .receiptParty'), new RegExp(`Building: ${SHAPLA} • Unit: 1A`));
    const summary = await page.getAttribute('.modalFoot a[data-reminder="whatsapp"]', 'href');
    assert.match(reminderText(summary), new RegExp(`^${SHAPLA}, Receipt no. 2`));
    await page.click('#xModal');
    await showView(page, 'dashboard');
    assert.deepEqual(await page.$$eval('#main .grid2 .panel:first-child .rowline .badge', (b) => b.map((x) => x.textContent)), ['Paid', 'Paid']);
  });

  test('the police form names the building of the tenant\'s own flat', async () => {
    await showView(page, 'tenants');
    await page.click('[data-viewtenant="T-1"]');
    await page.click('#tenantRegistration');
    const text = await page.textContent('.printable');
    assert.ok(text.includes(SHAPLA), 'Shapla named');
    assert.ok(!text.includes(NILA), 'Nila never named');
    await page.click('#xModal');
    assert.deepEqual(app.errors, []);
  });
});
