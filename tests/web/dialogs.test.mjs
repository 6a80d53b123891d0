// The one dialog: a window replaces the one before, closes by its button, and after a change a form
// closes while a showing detail window follows the document.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openWithModules, waitForStored } from './lib/app.mjs';

const dialogShape = (page) => page.evaluate(() => ({
  overlays: document.querySelectorAll('#modalRoot .modalOverlay').length,
  title: document.querySelector('.modalHead h3') && document.querySelector('.modalHead h3').textContent,
  close: document.getElementById('xModal') && [document.getElementById('xModal').className, document.getElementById('xModal').textContent],
  foot: document.querySelectorAll('.modalFoot').length
}));

describe('dialogs', () => {
  let app;
  let page;
  const errors = [];
  before(async () => {
    app = await openWithModules();
    page = app.page;
    page.on('pageerror', (error) => errors.push(error.message));
  });
  after(() => app.close());

  test('a window opened from another replaces it; one without a foot has none; the close button empties the dialog', async () => {
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-viewtenant="T-001"]');
    assert.deepEqual(await dialogShape(page), { overlays: 1, title: 'আরিফ হোসেন', close: ['ghost mini', '✕'], foot: 1 });
    await page.click('.docGallery img >> nth=0');
    assert.deepEqual(await dialogShape(page), { overlays: 1, title: 'ছবি', close: ['ghost mini', '✕'], foot: 0 });
    await page.click('#xModal');
    assert.equal(await page.evaluate(() => document.getElementById('modalRoot').innerHTML), '');
    assert.deepEqual(errors, []);
  });

  test('after a change an open detail window shows the new record, and closes when its record is gone', async () => {
    await page.click('[data-viewtenant="T-002"]');
    const changeName = (name) => page.evaluate(async (n) => {
      const { commit } = await import('./src/ui/changes.js');
      const { tenantById } = await import('./src/store/document.js');
      await commit(() => { tenantById('T-002').name = n; });
    }, name);
    await changeName('<b>Renamed</b>');
    assert.equal(await page.textContent('.modalHead h3'), '<b>Renamed</b>');
    assert.equal(await page.locator('.tenant-card h4').nth(1).textContent(), '<b>Renamed</b>');
    await waitForStored(page, (doc) => doc.tenants[1].name === '<b>Renamed</b>');

    await page.evaluate(async () => {
      const { commit } = await import('./src/ui/changes.js');
      await commit((doc) => { doc.tenants.splice(1, 1); });
    });
    assert.equal(await page.evaluate(() => document.getElementById('modalRoot').innerHTML), '');
    assert.equal(await page.locator('.tenant-card').count(), 1);
    assert.deepEqual(errors, []);
  });

  test('a form closes once its change is made and keeps what was typed while another window saves', async () => {
    await page.click('#nav [data-view="units"]');
    await page.click('[data-add="unit"]');
    await page.fill('#uUnit', 'Z-9');
    // Another window's save redraws the page under the form, which stays as it was.
    await page.evaluate(async () => {
      const { replaceDoc, currentDoc } = await import('./src/store/document.js');
      const { drawPage } = await import('./src/ui/shell.js');
      replaceDoc(structuredClone(currentDoc()));
      drawPage();
    });
    assert.equal(await page.inputValue('#uUnit'), 'Z-9');
    await page.click('#saveUnit');
    assert.equal(await page.evaluate(() => document.getElementById('modalRoot').innerHTML), '');
    // Shown with Bengali digits, stored as typed.
    assert.equal(await page.locator('.unit-card h4').last().textContent(), 'Z-৯');
  });
});
