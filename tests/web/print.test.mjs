// Printing shows a printable element alone: a receipt prints without the page around it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openOnDocument } from './lib/fixture.mjs';

describe('print', () => {
  let app;
  before(async () => { app = await openOnDocument(); });
  after(() => app.close());

  test('in print media only the receipt and its content are visible', async () => {
    const page = app.page;
    await page.click('#nav [data-view="payments"]');
    await page.click('[data-receipt="RC-001"]');
    const visibleOutside = () => page.evaluate(() => {
      const sheet = document.querySelector('.receipt.printable');
      return Array.from(document.body.querySelectorAll('*'))
        .filter((el) => !sheet.contains(el) && getComputedStyle(el).visibility === 'visible')
        .map((el) => el.id || el.className || el.tagName);
    });
    assert.ok((await visibleOutside()).length > 10, 'the screen shows the page around the dialog');

    await page.emulateMedia({ media: 'print' });
    assert.deepEqual(await visibleOutside(), []);
    const shown = await page.evaluate(() => {
      const sheet = document.querySelector('.receipt.printable');
      const inside = [sheet, ...sheet.querySelectorAll('*')].map((el) => getComputedStyle(el).visibility);
      return {
        inside: [...new Set(inside)],
        ground: getComputedStyle(sheet).backgroundColor,
        head: getComputedStyle(document.querySelector('.modalHead')).display,
        foot: getComputedStyle(document.querySelector('.modalFoot')).display
      };
    });
    assert.deepEqual(shown, { inside: ['visible'], ground: 'rgb(255, 255, 255)', head: 'none', foot: 'none' });
    await page.emulateMedia({ media: 'screen' });
  });
});
