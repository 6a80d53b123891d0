// Buildings as records: described in the settings, each heads its own tenants' receipts and police
// forms with its name and address, while the settings stay the business's own.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitForStored } from './lib/app.mjs';
import { SETTINGS, documentWith, openOnDocument, showView } from './lib/rental.mjs';

const OCTOBER = new Date('2026-10-15T12:00:00Z');
const NILA = 'Nila Tower';
const SHAPLA = 'Shapla Villa';

const unit = (id, property, code) => ({ id, property, unit: code, floor: '1', type: '', rent: 0, service: 0, status: 'occupied', meters: '', note: '' });
const lease = (id, tenantId, unitId) => ({
  id, agreementNo: 'AGR-' + id, tenantId, tenant: 'Tenant ' + tenantId, unit: '1A', unitId, start: '2026-10-01', end: '',
  monthlyRent: 10000, serviceCharge: 0, deposit: 0, advance: 0, dueDay: 5, increment: '', status: 'active'
});
const payment = (id, tenantId, unitId, serial) => ({
  id, serial, tenantId, tenant: 'Tenant ' + tenantId, unit: '1A', unitId, month: '2026-10', date: '2026-10-05',
  rent: 10000, service: 0, utility: 0, other: 0, discount: 0, paid: 10000, method: 'নগদ', note: ''
});

const DOC = documentWith({
  units: [unit('U-N', NILA, '1A'), unit('U-S', SHAPLA, '1A')],
  tenants: [{ id: 'T-N', name: 'Tenant T-N', phone: '01711000001' }, { id: 'T-S', name: 'Tenant T-S', phone: '01711000002' }],
  leases: [lease('L-N', 'T-N', 'U-N'), lease('L-S', 'T-S', 'U-S')],
  payments: [payment('RC-N', 'T-N', 'U-N', 1), payment('RC-S', 'T-S', 'U-S', 2)]
});

const receiptHead = (page) => page.$eval('.receiptCopy .receiptHead > div:first-child', (el) => Array.from(el.children).map((child) => child.textContent));

describe('buildings as records', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(DOC, { time: OCTOBER });
    page = app.page;
  });
  after(() => app.close());

  test('the settings list the buildings the units name; one is described, another added and deleted', async () => {
    await showView(page, 'settings');
    const names = () => page.$$eval('#propertiesPanel tbody tr', (rows) => rows.map((row) => row.cells[0].textContent));
    assert.deepEqual(await names(), [NILA, SHAPLA]);
    await page.click(`#propertiesPanel [data-editproperty="${SHAPLA}"]`);
    await page.fill('#prAddress', 'Mirpur 10, Dhaka');
    await page.fill('#prOwner', 'Mrs Shapla');
    await page.fill('#prPhone', '01811000002');
    await page.click('#saveProperty');
    const stored = await waitForStored(page, (doc) => Array.isArray(doc.properties) && doc.properties.length === 1);
    const [record] = stored.properties;
    assert.deepEqual([record.name, record.address, record.owner, record.phone], [SHAPLA, 'Mirpur 10, Dhaka', 'Mrs Shapla', '01811000002']);
    assert.deepEqual(stored.units.map((u) => [u.property, u.propertyId]), [[NILA, undefined], [SHAPLA, record.id]]);
    assert.equal(stored.settings.name, SETTINGS.name, 'the settings stay the business\'s');

    await page.click('#addProperty');
    await page.fill('#prName', NILA);
    await page.click('#saveProperty');
    assert.equal(await page.textContent('#prNameProblem'), 'Another building has this name');
    await page.fill('#prName', 'Padma House');
    await page.click('#saveProperty');
    await waitForStored(page, (doc) => doc.properties.length === 2);
    assert.deepEqual(await names(), [SHAPLA, 'Padma House', NILA]);
    page.once('dialog', (dialog) => dialog.accept());
    await page.click('#propertiesPanel [data-delproperty]');
    await waitForStored(page, (doc) => doc.properties.length === 1);
    assert.equal(await page.$$eval('#propertiesPanel [data-delproperty]', (buttons) => buttons.length), 0, 'a building with units cannot go');
  });

  test('each building\'s receipts and police forms carry its own name and address', async () => {
    await showView(page, 'payments');
    await page.click('[data-receipt="RC-S"]');
    assert.deepEqual(await receiptHead(page), [SHAPLA, SETTINGS.name, 'Mirpur 10, Dhaka', 'Owner: Mrs Shapla • 01811000002']);
    await page.click('#xModal');
    await page.click('[data-receipt="RC-N"]');
    assert.deepEqual(await receiptHead(page), [NILA, SETTINGS.name, SETTINGS.address, `Owner: ${SETTINGS.owner} • ${SETTINGS.phone}`]);
    await page.click('#xModal');

    await showView(page, 'tenants');
    await page.click('[data-viewtenant="T-S"]');
    await page.click('#tenantRegistration');
    const form = await page.textContent('.printable');
    for (const text of ['Mirpur 10, Dhaka', 'Mrs Shapla', SHAPLA]) assert.ok(form.includes(text), text);
    assert.ok(!form.includes(SETTINGS.address), 'not the business\'s address');
    await page.click('#xModal');
    assert.deepEqual(app.errors, []);
  });
});
