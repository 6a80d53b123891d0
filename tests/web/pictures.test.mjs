// Tenants' pictures in a store of their own: what a change writes, what a replaced or deleted
// picture leaves behind, the move of an older document's inline pictures, Save waiting for a
// picture still being prepared, and a file that is no picture.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { storedDoc, storedLayout, unsavedOperations, waitForStored } from './lib/app.mjs';
import { openOnDocument } from './lib/fixture.mjs';

const run = promisify(execFile);
let dir;
const file = (name) => join(dir, name);

before(async () => {
  dir = await mkdtemp(join(tmpdir(), 'tovra-pictures-'));
  await run('convert', ['-size', '400x300', 'xc:teal', file('small.jpg')]);
  await run('convert', ['-size', '8000x6000', 'gradient:teal-orange', file('huge.jpg')]);
  await writeFile(file('letter.jpg'), 'Dear landlord, this is no picture.\n');
});
after(() => rm(dir, { recursive: true, force: true }));

// A small JPEG as the camera pipeline stores it, made in the page.
const jpeg = (page, colour) => page.evaluate((fill) => {
  const canvas = document.createElement('canvas');
  canvas.width = 40;
  canvas.height = 30;
  const context = canvas.getContext('2d');
  context.fillStyle = fill;
  context.fillRect(0, 0, 40, 30);
  return canvas.toDataURL('image/jpeg', 0.72);
}, colour);

// Counts the records put into each store from now on.
const countPuts = (page) => page.evaluate(() => {
  window.puts = { app: 0, images: 0 };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    window.puts[this.name] = (window.puts[this.name] || 0) + 1;
    return put.apply(this, args);
  };
});

describe('pictures in their own store', () => {
  let app;
  let photo;
  let front;
  before(async () => {
    app = await openOnDocument();
    photo = await jpeg(app.page, 'red');
    front = await jpeg(app.page, 'blue');
    const inline = { ...app.seed.tenants[0], photo, idFront: front };
    // A document stored with its pictures inline, as before the picture store.
    await app.close();
    app = await openOnDocument((doc) => { doc.tenants[0] = inline; return doc; });
  });
  after(() => app.close());

  test('an older document\'s inline pictures move into the store at start, byte for byte', async () => {
    const { page } = app;
    const layout = await storedLayout(page);
    const [tenant] = layout.doc.tenants;
    assert.match(tenant.photo, /^stored-image:IMG-/);
    assert.match(tenant.idFront, /^stored-image:IMG-/);
    assert.equal(tenant.idBack, app.seed.tenants[0].idBack, 'a file of the application stays as it is');
    assert.equal(layout.pictures.length, 2);
    const inline = await storedDoc(page);
    assert.deepEqual([inline.tenants[0].photo, inline.tenants[0].idFront], [photo, front]);
    await page.click('#nav [data-view="tenants"]');
    assert.match(await page.getAttribute('.tenant-card:first-child img.photo', 'src'), /^blob:/);
  });

  test('a change to a unit writes the small document and no picture', async () => {
    const { page } = app;
    await countPuts(page);
    await page.click('#nav [data-view="units"]');
    await page.click('[data-editunit="U-102"]');
    await page.fill('#uNote', 'fresh paint');
    await page.click('#saveUnit');
    await waitForStored(page, (doc) => doc.units[1].note === 'fresh paint');
    // The document, the records' clocks and the revision; the one operation of the change.
    assert.deepEqual(await page.evaluate(() => window.puts), { app: 3, images: 0, ops: 1 });
  });

  test('a replaced picture and the pictures of a deleted tenant leave the store', async () => {
    const { page } = app;
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-edittenant="T-001"]');
    await page.setInputFiles('input[data-imgkey="photo"]:not([capture])', file('small.jpg'));
    await page.waitForFunction(() => document.getElementById('prev_photo').src.startsWith('data:image/jpeg'));
    await page.click('[data-clearimg="idFront"]');
    const before = (await storedLayout(page)).pictures;
    await page.click('#saveTenant');
    let layout = await waitForStored(page, (l) => !l.pictures.some((key) => before.includes(key)), storedLayout);
    assert.equal(layout.pictures.length, 1, 'the new photo only');
    assert.equal(layout.doc.tenants[0].idFront, '');

    page.once('dialog', (dialog) => dialog.accept());
    await page.click('[data-deltype="tenants"][data-delid="T-001"]');
    layout = await waitForStored(page, (l) => l.doc.tenants.length === 1, storedLayout);
    assert.deepEqual(layout.pictures, []);
    assert.deepEqual(app.errors, []);
  });
});

describe('saving a tenant while a picture is being prepared', () => {
  let app;
  before(async () => { app = await openOnDocument(); });
  after(() => app.close());

  test('Save waits for a large camera picture, shows that it works, and saves with it', async () => {
    const { page } = app;
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-add="tenant"]');
    await page.fill('#tName', 'Nadia');
    await page.fill('#tPhone', '01911000444');
    // Reading the file is held back for two seconds, as a slow phone takes to read a large picture.
    await page.evaluate(() => {
      const read = FileReader.prototype.readAsDataURL;
      FileReader.prototype.readAsDataURL = function (file) { setTimeout(() => read.call(this, file), 2000); };
      window.buttonTexts = [];
      const button = document.getElementById('saveTenant');
      new MutationObserver(() => window.buttonTexts.push([button.textContent, button.disabled]))
        .observe(button, { childList: true, characterData: true, subtree: true });
    });
    await page.setInputFiles('input[data-imgkey="idFront"]:not([capture])', file('huge.jpg'));
    await page.click('#saveTenant');
    const doc = await waitForStored(page, (d) => d.tenants.length === 3);
    assert.match(doc.tenants[2].idFront, /^data:image\/jpeg;base64,/);
    const size = await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return [image.naturalWidth, image.naturalHeight];
    }, doc.tenants[2].idFront);
    assert.deepEqual(size, [1000, 750]);
    assert.deepEqual((await page.evaluate(() => window.buttonTexts))[0], ['ছবি প্রস্তুত হচ্ছে...', true]);
  });

  test('a file that is no picture is named at its slot and nothing is taken', async () => {
    const { page } = app;
    await page.click('[data-add="tenant"]');
    await page.setInputFiles('input[data-imgkey="photo"]:not([capture])', file('letter.jpg'));
    await page.waitForSelector('#note_photo.fieldProblem');
    assert.equal(await page.textContent('#note_photo'), 'এই ফাইলটি ছবি হিসেবে পড়া যায়নি। অন্য একটি ছবি বেছে নিন।');
    assert.equal(await page.getAttribute('#prev_photo', 'src'), 'assets/photo-placeholder.svg');
    await page.click('#cancelModal');
    assert.deepEqual(app.errors, []);
  });
});

describe('when IndexedDB refuses to write', () => {
  let app;
  before(async () => { app = await openOnDocument(); });
  after(() => app.close());

  test('a change IndexedDB refuses waits in localStorage without the new picture, and the page says so', async () => {
    const { page } = app;
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = function () { throw new DOMException('disk full', 'QuotaExceededError'); };
    });
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-add="tenant"]');
    await page.fill('#tName', 'Rina');
    await page.fill('#tPhone', '01811000555');
    await page.setInputFiles('input[data-imgkey="photo"]:not([capture])', file('small.jpg'));
    await page.waitForFunction(() => document.getElementById('prev_photo').src.startsWith('data:image/jpeg'));
    await page.click('#saveTenant');
    const ops = await waitForStored(page, (kept) => kept.some((op) => op.op === 'create' && op.fields.name === 'Rina'), unsavedOperations);
    const created = ops.find((op) => op.op === 'create' && op.fields.name === 'Rina');
    assert.equal(created.fields.photo, '');
    assert.equal(await page.textContent('#saveWarning'),
      'ছবিগুলো এই ডিভাইসে রাখা যায়নি (শুধু লেখা তথ্য সংরক্ষিত হয়েছে)। ছবি হারানো এড়াতে এখনই ব্যাকআপ ডাউনলোড করুন।');
  });
});

describe('object URLs follow what the page shows', () => {
  let app;
  before(async () => {
    app = await openOnDocument();
    const colours = Array.from({ length: 60 }, (_, i) => `hsl(${i * 6}, 70%, 50%)`);
    const photos = [];
    for (const colour of colours) photos.push(await jpeg(app.page, colour));
    await app.close();
    // Sixty tenants with a picture each, inline as an older document kept them: moved into the store at start.
    app = await openOnDocument((doc) => {
      const model = doc.tenants[0];
      doc.tenants = photos.map((photo, i) => ({ ...model, id: `T-P${String(i).padStart(3, '0')}`, name: `Tenant ${i}`, photo }));
      return doc;
    });
  });
  after(() => app.close());

  test('leaving a view or window gives its pictures\' object URLs back, past the last few; coming back shows them again', async () => {
    const { page } = app;
    await page.evaluate(() => {
      window.liveUrls = new Set();
      const make = URL.createObjectURL;
      const revoke = URL.revokeObjectURL;
      URL.createObjectURL = (blob) => { const url = make(blob); window.liveUrls.add(url); return url; };
      URL.revokeObjectURL = (url) => { window.liveUrls.delete(url); revoke(url); };
    });
    // What is on screen, and whether every picture there is live and drawn.
    const screen = () => page.evaluate(async () => {
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const images = Array.from(document.images).filter((image) => image.getAttribute('src').startsWith('blob:'));
      await Promise.all(images.map((image) => image.decode().catch(() => {})));
      return {
        shown: new Set(images.map((image) => image.src)).size,
        live: window.liveUrls.size,
        broken: images.filter((image) => !window.liveUrls.has(image.src) || image.naturalWidth === 0).length
      };
    });
    await page.click('#nav [data-view="tenants"]');
    const list = await screen();
    assert.ok(list.shown >= 25, `${list.shown} pictures in the list`);
    assert.deepEqual([list.live, list.broken], [list.shown, 0]);

    await page.click('#nav [data-view="units"]');
    assert.deepEqual(await screen(), { shown: 0, live: 24, broken: 0 });

    for (let round = 0; round < 3; round++) {
      await page.click('#nav [data-view="tenants"]');
      const again = await screen();
      assert.deepEqual([again.shown, again.broken], [list.shown, 0]);
      assert.ok(again.live <= again.shown + 24, `${again.live} live for ${again.shown} shown`);
      await page.click('[data-viewtenant="T-P007"]');
      await page.waitForSelector('#modalRoot img.profileLarge');
      const detail = await screen();
      assert.equal(detail.broken, 0);
      await page.keyboard.press('Escape');
      await page.click('#nav [data-view="dashboard"]');
      const away = await screen();
      assert.ok(away.live <= 24, `${away.live} live with nothing shown`);
    }
    assert.deepEqual(app.errors, []);
  });
});
