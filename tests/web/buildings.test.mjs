// Several buildings: the choice at the top, the dashboard, reports and lists of one building, new
// records proposed for it and tied to their unit, and units added many at once.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ORIGINS, navCounters, storedDoc, storedKey, waitForStart, waitForStored } from './lib/app.mjs';
import { documentWith, openOnDocument, showView, choices } from './lib/rental.mjs';

// 15 October 2026, midday UTC: the current month is 2026-10.
const OCTOBER = new Date('2026-10-15T12:00:00Z');
const NILA = 'Nila Tower';
const SHAPLA = 'Shapla Villa';
const BUILDING_KEY = 'tovra_house_rent_building_v1';

const unit = (id, property, code, status) => ({
  id, property, unit: code, floor: '1', type: '2 bed', rent: 10000, service: 500, status, meters: '', note: ''
});
const lease = (id, tenantId, code, more = {}) => ({
  id, agreementNo: 'AGR-' + id, tenantId, tenant: 'Tenant ' + tenantId, unit: code, start: '2026-10-01', end: '',
  monthlyRent: 10000, serviceCharge: 500, deposit: 0, advance: 0, dueDay: 5, status: 'active', ...more
});
const payment = (id, tenantId, code, paid, more = {}) => ({
  id, tenantId, tenant: 'Tenant ' + tenantId, unit: code, month: '2026-10', date: '2026-10-05', paid, method: 'নগদ', ...more
});

// Both buildings have a 1A and a 1B. The leases of an earlier version name their unit by code only:
// the Shapla 2A lease is Shapla's (no other 2A), the old 1A lease the first 1A's (Nila's). The Shapla
// 1A lease was made by this version and carries its unit's id.
const DOC = documentWith({
  units: [
    unit('U-N1', NILA, '1A', 'occupied'), unit('U-N2', NILA, '1B', 'available'),
    unit('U-S1', SHAPLA, '1A', 'occupied'), unit('U-S2', SHAPLA, '2A', 'occupied'), unit('U-S3', ` ${SHAPLA}`, '1B', 'available')
  ],
  tenants: ['N', 'S', 'O', 'W'].map((id) => ({ id: 'T-' + id, name: 'Tenant T-' + id, phone: '01711000000' })),
  leases: [lease('L-N', 'T-N', '1A'), lease('L-S', 'T-S', '1A', { unitId: 'U-S1' }), lease('L-O', 'T-O', '2A')],
  payments: [payment('P-N', 'T-N', '1A', 10500), payment('P-S', 'T-S', '1A', 4000, { unitId: 'U-S1' })],
  expenses: [
    { id: 'E-N', date: '2026-10-03', category: 'Lift', description: '', amount: 1000, method: 'নগদ', note: '', property: NILA },
    { id: 'E-all', date: '2026-10-04', category: 'Guard', description: '', amount: 700, method: 'নগদ', note: '' }
  ],
  maintenance: [{ id: 'M-1', date: '2026-10-02', unit: '1B', category: 'Pipe', issue: 'Leak', cost: 0, status: 'open', assigned: '', note: '' }],
  visitors: [{ id: 'VS-1', date: '2026-10-15', tenant: 'Tenant T-O', unit: '2A', visitor: 'Guest', phone: '', entry: '10:00', exit: '', purpose: '' }],
  notices: [{ id: 'N-all', date: '2026-10-01', title: 'Water off', body: '' }, { id: 'N-S', date: '2026-10-02', title: 'Shapla lift', body: '', property: SHAPLA }]
});

const figures = (page) => page.$$eval('#main .cards > .stat b', (cards) => cards.map((card) => card.textContent));
const texts = (page, selector) => page.$$eval(selector, (found) => found.map((el) => el.textContent.trim()));
const firstCells = (page) => page.$$eval('#main tbody tr', (rows) => rows.map((row) => row.cells[0].innerText));

async function choose(page, building) {
  await page.selectOption('#buildingChoice', building);
}

describe('several buildings', () => {
  let app;
  let page;
  let site;
  // Served over http: for a page from a file Chromium now and then loses a window's localStorage
  // changes, and the reload below tests the choice, not that.
  before(async () => {
    site = await ORIGINS[1].start();
    app = await openOnDocument(DOC, { time: OCTOBER, url: site.url });
    page = app.page;
  });
  after(async () => { await app.close(); await site.close(); });

  test('the dashboard and reports show the chosen building, and switching never mixes their figures', async () => {
    assert.deepEqual(await choices(page, '#buildingChoice'), [['', 'All buildings'], [NILA, NILA], [SHAPLA, SHAPLA]]);
    // Cards: units, occupied, available, tenants, collected this month, billed for it, unpaid, total owed; then the
    // reports': collected, expenses, net, tenants, units, dues. A tenant without a lease is in each.
    const expected = {
      '': [['5', '3', '2', '4', '৳ 14,500', '৳ 31,500', '2', '৳ 17,000'], ['৳ 14,500', '৳ 1,700', '৳ 12,800', '4', '5', '2']],
      [NILA]: [['2', '1', '1', '2', '৳ 10,500', '৳ 10,500', '0', '৳ 0'], ['৳ 10,500', '৳ 1,000', '৳ 9,500', '2', '2', '0']],
      [SHAPLA]: [['3', '2', '1', '3', '৳ 4,000', '৳ 21,000', '2', '৳ 17,000'], ['৳ 4,000', '৳ 0', '৳ 4,000', '3', '3', '2']]
    };
    // Each building twice, in both views, so that every figure kept for one is asked for another.
    for (const building of ['', NILA, SHAPLA, '', SHAPLA, NILA]) {
      await choose(page, building);
      assert.deepEqual(await figures(page), expected[building][0], `dashboard ${building}`);
      await showView(page, 'reports');
      assert.deepEqual(await figures(page), expected[building][1], `reports ${building}`);
      await showView(page, 'dashboard');
    }
    await choose(page, SHAPLA);
    assert.deepEqual(await texts(page, '#main .grid2 .panel:first-child .rowline b'), ['Tenant T-O • 2A', 'Tenant T-S • 1A']);
    assert.deepEqual(await texts(page, '#main .metric'), ['2', '0', '1']);
    assert.equal((await navCounters(page)).maintenance, null);
    await showView(page, 'reports');
    assert.deepEqual(await texts(page, '#main > .cards + .panel .rowline b'), ['Tenant T-S • 1A', 'Tenant T-O • 2A']);
    await choose(page, NILA);
    assert.deepEqual(await texts(page, '#main > .cards + .panel .rowline b'), ['Tenant T-N • 1A']);
    assert.equal((await navCounters(page)).maintenance, '1');
    assert.deepEqual(app.errors, []);
  });

  test('every list shows the chosen building; the choice is the device\'s and outlives a reload', async () => {
    await choose(page, SHAPLA);
    const lists = [
      ['units', '#main .unit-card h4', ['1A', '2A', '1B']],
      ['tenants', '#main .tenant-card h4', ['Tenant T-S', 'Tenant T-O', 'Tenant T-W']],
      ['notices', '#main .grid3 h3', ['Shapla lift', 'Water off']]
    ];
    for (const [view, selector, shown] of lists) {
      await showView(page, view);
      assert.deepEqual(await texts(page, selector), shown, view);
    }
    const tables = [['leases', ['AGR-L-S', 'AGR-L-O']], ['payments', ['P-S']], ['visitors', ['15 Oct 2026']], ['maintenance', ['No data']], ['expenses', ['No data']]];
    for (const [view, rows] of tables) {
      await showView(page, view);
      assert.deepEqual(await firstCells(page), rows, view);
    }
    await choose(page, NILA);
    assert.deepEqual(await firstCells(page), ['3 Oct 2026'], 'expenses of Nila; the shared one under all buildings only');

    await page.click('.topbar [data-lang="bn"]');
    assert.deepEqual([await page.textContent('#buildingPick label'), await page.textContent('#buildingChoice option[value=""]')], ['ভবন', 'সব ভবন']);
    await page.click('.topbar [data-lang="en"]');

    await page.reload();
    await waitForStart(page);
    assert.equal(await page.inputValue('#buildingChoice'), NILA);
    assert.equal(await storedKey(page, BUILDING_KEY), NILA);
    // A setting of the device: the document is as it was given.
    assert.deepEqual(await storedDoc(page), DOC);
    assert.deepEqual(app.errors, []);
  });

  test('new records propose the chosen building and keep their unit, so a shared code lets the right unit', async () => {
    await choose(page, SHAPLA);
    await showView(page, 'units');
    await page.click('[data-add="unit"]');
    assert.equal(await page.inputValue('#uProperty'), SHAPLA);
    await page.click('#cancelModal');

    await showView(page, 'leases');
    await page.click('[data-add="lease"]');
    const units = await choices(page, '#lUnit');
    assert.deepEqual(units.map(([, label]) => label), [
      `1A • 2 bed • ৳ 10,000 • ${SHAPLA}`, `2A • 2 bed • ৳ 10,000 • ${SHAPLA}`, `1B • 2 bed • ৳ 10,000 • ${SHAPLA}`,
      `1A • 2 bed • ৳ 10,000 • ${NILA}`, `1B • 2 bed • ৳ 10,000 • ${NILA}`
    ]);
    // Shapla's 1A is let; Nila's 1A is free of that lease but let under the old one.
    await page.selectOption('#lTenant', 'T-W');
    await page.selectOption('#lUnit', { index: 0 });
    await page.click('#saveLease');
    assert.equal(await page.textContent('#lUnitProblem'), 'This unit is let to Tenant T-S under an active agreement');
    await page.selectOption('#lUnit', { index: 2 });
    await page.click('#saveLease');
    let stored = await waitForStored(page, (doc) => doc.leases.length === 4);
    const made = stored.leases[3];
    assert.deepEqual([made.unit, made.unitId], ['1B', 'U-S3']);
    assert.deepEqual(stored.units.map((u) => u.status), ['occupied', 'available', 'occupied', 'occupied', 'occupied']);

    await showView(page, 'payments');
    await page.click('[data-add="payment"]');
    const leases = await choices(page, '#pLease');
    assert.deepEqual(leases.map(([, label]) => label), [
      `Tenant T-S • 1A • ${SHAPLA}`, `Tenant T-O • 2A • ${SHAPLA}`, `Tenant T-W • 1B • ${SHAPLA}`, `Tenant T-N • 1A • ${NILA}`
    ]);
    await page.selectOption('#pLease', made.id);
    await page.click('#savePayment');
    stored = await waitForStored(page, (doc) => doc.payments.length === 3);
    assert.equal(stored.payments[2].unitId, 'U-S3');
    await page.click('#xModal');
    assert.equal((await firstCells(page)).length, 2);
    await choose(page, NILA);
    assert.equal((await firstCells(page)).length, 1);

    await showView(page, 'expenses');
    await page.click('[data-add="expense"]');
    assert.deepEqual(await choices(page, '#exProperty'), [['', 'All buildings'], [NILA, NILA], [SHAPLA, SHAPLA]]);
    assert.equal(await page.inputValue('#exProperty'), NILA);
    await page.fill('#exAmount', '300');
    await page.click('#saveExpense');
    stored = await waitForStored(page, (doc) => doc.expenses.length === 3);
    assert.equal(stored.expenses[2].property, NILA);
    assert.deepEqual(app.errors, []);
  });
});

describe('adding many units', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(documentWith({ units: [unit('U-1', NILA, '1B', 'available'), unit('U-2', NILA, '2c', 'available')] }), { time: OCTOBER });
    page = app.page;
    await showView(page, 'units');
  });
  after(async () => app.close());

  test('floors from–to with flats per floor; the building\'s codes are skipped and named; a second building brings the choice', async () => {
    assert.equal(await page.$('#buildingChoice'), null);
    await page.click('[data-add="unitBatch"]');
    assert.equal(await page.inputValue('#buProperty'), 'Test House');
    await page.fill('#buProperty', NILA);
    await page.fill('#buFloorTo', '2');
    await page.fill('#buFlats', '3');
    await page.fill('#buRent', '9000');
    await page.fill('#buService', '800');
    assert.equal(await page.textContent('#buAdding'), '4 new units: 1A, 1C, 2A, 2B');
    assert.equal(await page.textContent('#buSkipping'), 'Already in this building, skipped (2): 1B, 2C');

    // What cannot be planned is named next to its field and nothing is stored.
    await page.fill('#buFloorFrom', '3');
    await page.click('#saveUnitBatch');
    assert.equal(await page.textContent('#buFloorToProblem'), 'The last floor cannot be below the first');
    await page.fill('#buFloorFrom', '১');
    await page.click('#saveUnitBatch');
    const stored = await waitForStored(page, (doc) => doc.units.length === 6);
    assert.deepEqual(stored.units.slice(2).map(({ id, ...rest }) => rest), ['1A', '1C', '2A', '2B'].map((code) => ({
      property: NILA, unit: code, floor: code[0], type: '২ বেডরুম', rent: 9000, service: 800, status: 'available', meters: '', note: ''
    })));
    assert.equal(new Set(stored.units.map((u) => u.id)).size, 6);
    assert.deepEqual(await texts(page, '#main .unit-card h4'), ['1B', '2c', '1A', '1C', '2A', '2B']);

    // The same codes in another building are its own.
    await page.click('[data-add="unitBatch"]');
    await page.fill('#buProperty', SHAPLA);
    await page.fill('#buFlats', '1');
    assert.equal(await page.textContent('#buAdding'), '1 new unit: 1A');
    await page.click('#saveUnitBatch');
    await waitForStored(page, (doc) => doc.units.length === 7);
    assert.deepEqual(await choices(page, '#buildingChoice'), [['', 'All buildings'], [NILA, NILA], [SHAPLA, SHAPLA]]);
    await choose(page, SHAPLA);
    assert.deepEqual(await texts(page, '#main .unit-card h4'), ['1A']);
    assert.deepEqual(app.errors, []);
  });
});
