// The image slots of the tenant form, the pipeline that scales and re-encodes every picked picture
// (with real files made by ImageMagick), the draft store and the image viewer.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { closeChangedForm, storedDoc, storedRevision, waitForStored } from './lib/app.mjs';
import { openOnDocument } from './lib/fixture.mjs';

const run = promisify(execFile);

// Picture files: name, ImageMagick arguments, and the size the pipeline must give.
const PICTURES = [
  ['camera.jpg', ['-size', '4000x3000', 'gradient:teal-orange'], [1000, 750]],
  ['portrait.png', ['-size', '3000x4000', 'gradient:navy-white'], [750, 1000]],
  ['hd.jpg', ['-size', '1280x720', 'xc:olive'], [1000, 563]],
  ['banner.gif', ['-size', '1200x500', 'xc:purple'], [1000, 417]],
  ['square.png', ['-size', '1000x1000', 'xc:teal'], [1000, 1000]],
  ['strip.png', ['-size', '1001x10', 'xc:red'], [1000, 10]],
  ['small.bmp', ['-size', '640x480', 'xc:blue'], [640, 480]]
];

let dir;
const file = (name) => join(dir, name);

before(async () => {
  dir = await mkdtemp(join(tmpdir(), 'tovra-images-'));
  for (const [name, args] of PICTURES) await run('convert', [...args, file(name)]);
  // Left half opaque red, right half fully transparent.
  await run('convert', ['-size', '40x30', 'xc:none', '-fill', 'red', '-draw', 'rectangle 0,0 19,29', file('half-clear.png')]);
  await writeFile(file('notes.jpg'), 'not a picture at all\n');
  await writeFile(file('cut.jpg'), (await readFile(file('camera.jpg'))).subarray(0, 200));
});
after(() => rm(dir, { recursive: true, force: true }));

const galleryInput = (key) => `input[data-imgkey="${key}"]:not([capture])`;
const cameraInput = (key) => `input[data-imgkey="${key}"][capture]`;

async function pick(page, selector, name) {
  const key = await page.$eval(selector, (input) => input.dataset.imgkey);
  const before = await page.getAttribute(`#prev_${key}`, 'src');
  await page.setInputFiles(selector, file(name));
  await page.waitForFunction(([k, old]) => document.getElementById('prev_' + k).getAttribute('src') !== old, [key, before]);
  return page.getAttribute(`#prev_${key}`, 'src');
}

// Decodes an image source in the page: its size and the colour at a few points.
function facts(page, source, points = []) {
  return page.evaluate(async ([src, at]) => {
    const image = new Image();
    image.src = src;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return {
      size: [image.naturalWidth, image.naturalHeight],
      colours: at.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)))
    };
  }, [source, points]);
}

async function openTenantForm(page, id) {
  await page.click('#nav [data-view="tenants"]');
  await page.click(id ? `[data-edittenant="${id}"]` : '[data-add="tenant"]');
}

describe('image slots and the pipeline', () => {
  let app;
  afterEach(() => app.close());

  test('six slots: titles, previews, camera hints, labels and clear buttons, in both languages', async () => {
    app = await openOnDocument();
    const { page } = app;
    const readSlots = () => page.$$eval('.photoBox', (boxes) => boxes.map((box) => {
      const inputs = Array.from(box.querySelectorAll('input[type="file"]'));
      return {
        title: box.querySelector('h4').textContent,
        preview: [box.querySelector('img').id, box.querySelector('img').getAttribute('src'), box.querySelector('img').hasAttribute('data-image')],
        labels: Array.from(box.querySelectorAll('.uploadRow > label')).map((l) => [l.className, l.textContent]),
        inputs: inputs.map((i) => [i.accept, i.getAttribute('capture'), i.dataset.imgkey]),
        clear: [box.querySelector('button').type, box.querySelector('button').className, box.querySelector('button').dataset.clearimg, box.querySelector('button').textContent]
      };
    }));
    await openTenantForm(page, 'T-001');
    const slots = await readSlots();
    assert.deepEqual(slots.map((s) => s.title), ['ভাড়াটিয়ার ছবি', 'পরিচয়পত্রের সামনের দিক / প্রথম পৃষ্ঠা', 'পরিচয়পত্রের পেছনের দিক / দ্বিতীয় পৃষ্ঠা',
      'অতিরিক্ত ডকুমেন্ট ১', 'অতিরিক্ত ডকুমেন্ট ২', 'ভাড়াটিয়ার স্বাক্ষর (ঐচ্ছিক)']);
    assert.deepEqual(slots.map((s) => s.preview), [
      ['prev_photo', 'assets/tenant1.svg', false], ['prev_idFront', 'assets/id-front.svg', false], ['prev_idBack', 'assets/id-back.svg', false],
      ['prev_extra1', null, false], ['prev_extra2', null, false], ['prev_signature', null, false]
    ]);
    assert.deepEqual(slots[0], {
      ...slots[0],
      labels: [['ghost mini uploadBtn', '📷 ক্যামেরা'], ['ghost mini uploadBtn', '🖼 ফাইল/গ্যালারি']],
      inputs: [['image/*', 'user', 'photo'], ['image/*', null, 'photo']],
      clear: ['button', 'danger mini', 'photo', 'মুছুন']
    });
    assert.deepEqual(slots.slice(1).map((s) => s.inputs.map((i) => i[1])), Array(5).fill(['environment', null]));

    await page.click('#cancelModal');
    await page.click('.topbar [data-lang="en"]');
    await openTenantForm(page, 'T-001');
    const english = await readSlots();
    assert.deepEqual(english.map((s) => s.title), ['Tenant photo', 'ID front / first page', 'ID back / second page',
      'Additional document 1', 'Additional document 2', 'Tenant signature (optional)']);
    assert.deepEqual(english[5].labels.map((l) => l[1]), ['📷 Camera', '🖼 File/Gallery']);
    assert.equal(english[5].clear[3], 'Clear');
    // A click anywhere on the label lands on its invisible input.
    const cover = await page.$eval(galleryInput('photo'), (input) => {
      input.parentElement.scrollIntoView({ block: 'center' });
      const box = input.parentElement.getBoundingClientRect();
      const middle = box.top + box.height / 2;
      const hits = [[box.left + 2, middle], [box.left + box.width / 2, middle], [box.right - 2, middle]]
        .map(([x, y]) => document.elementFromPoint(x, y) === input);
      return [hits, getComputedStyle(input).opacity];
    });
    assert.deepEqual(cover, [[true, true, true], '0']);
  });

  test('every picked picture becomes a JPEG of at most 1000 pixels on its longer side; picking again replaces', async () => {
    app = await openOnDocument();
    const { page } = app;
    await openTenantForm(page);
    let last;
    for (const [name, , size] of PICTURES) {
      last = await pick(page, galleryInput('photo'), name);
      assert.match(last, /^data:image\/jpeg;base64,/, name);
      assert.deepEqual((await facts(page, last)).size, size, name);
    }
    const camera = await pick(page, cameraInput('idFront'), 'camera.jpg');
    assert.deepEqual((await facts(page, camera)).size, [1000, 750]);

    await page.fill('#tName', 'ছবিওয়ালা');
    await page.fill('#tPhone', '০১৭০০-০০০৭০০');
    await page.click('#saveTenant');
    const saved = (await waitForStored(page, (d) => d.tenants.length === 3)).tenants[2];
    assert.equal(saved.photo, last);
    assert.equal(saved.idFront, camera);
    assert.deepEqual([saved.idBack, saved.extra1, saved.extra2, saved.signature], ['', '', '', '']);
    assert.deepEqual(app.errors, []);
  });

  test('transparent parts come out black; a file that is no picture, or a damaged one, changes nothing', async () => {
    app = await openOnDocument();
    const { page } = app;
    await openTenantForm(page, 'T-002');
    const black = await pick(page, galleryInput('extra1'), 'half-clear.png');
    const { size, colours } = await facts(page, black, [[5, 15], [35, 15]]);
    assert.deepEqual(size, [40, 30]);
    const [left, right] = colours;
    assert.ok(left[0] > 200 && left[1] < 50 && left[2] < 50, `left half red: ${left}`);
    assert.ok(right.every((c) => c < 16), `right half black: ${right}`);

    for (const bad of ['notes.jpg', 'cut.jpg']) {
      await page.setInputFiles(galleryInput('extra1'), file(bad));
      await page.setInputFiles(cameraInput('photo'), file(bad));
    }
    await page.waitForTimeout(1500);
    assert.equal(await page.getAttribute('#prev_extra1', 'src'), black);
    assert.equal(await page.getAttribute('#prev_photo', 'src'), 'assets/tenant2.svg');
    await page.click('#saveTenant');
    const saved = (await waitForStored(page, (d) => d.tenants[1].extra1 !== '')).tenants[1];
    // A save writes only what the form changed: the numbers stay as they were stored.
    assert.deepEqual(saved, { ...app.seed.tenants[1], extra1: black });
    assert.deepEqual(app.errors, []);
  });

  test('clear then cancel keeps the stored image; clear then save stores none and the card shows an empty frame', async () => {
    app = await openOnDocument();
    const { page } = app;
    await openTenantForm(page, 'T-001');
    await pick(page, galleryInput('photo'), 'small.bmp');
    await page.click('[data-clearimg="photo"]');
    await page.click('[data-clearimg="idFront"]');
    assert.equal(await page.getAttribute('#prev_photo', 'src'), 'assets/photo-placeholder.svg');
    assert.equal(await page.getAttribute('#prev_idFront', 'src'), null);
    assert.equal(await page.getAttribute('#prev_idFront', 'class'), 'emptySlot');
    assert.notEqual(await closeChangedForm(page), null);
    await page.waitForTimeout(300);
    assert.deepEqual((await storedDoc(page)).tenants, app.seed.tenants);
    assert.equal(await page.getAttribute('.tenant-card .photo', 'src'), 'assets/tenant1.svg');

    await openTenantForm(page, 'T-001');
    assert.equal(await page.getAttribute('#prev_photo', 'src'), 'assets/tenant1.svg', 'the cancelled clear is forgotten');
    await page.click('[data-clearimg="photo"]');
    await page.click('[data-clearimg="idFront"]');
    await page.click('#saveTenant');
    const saved = (await waitForStored(page, (d) => d.tenants[0].photo === '')).tenants[0];
    assert.deepEqual(saved, { ...app.seed.tenants[0], photo: '', idFront: '' });
    assert.deepEqual(await page.$$eval('.tenant-card:first-child img', (imgs) => imgs.map((i) => i.getAttribute('src'))),
      ['assets/photo-placeholder.svg', 'assets/id-back.svg']);
    assert.equal(await page.textContent('.tenant-card:first-child .uploadPreview .emptySlot'), 'সামনের ছবি নেই');
  });

  test('the newest pick wins, and an encoding that ends after its form closed reaches no other form', async () => {
    app = await openOnDocument();
    const { page } = app;
    // Reading a file waits as long as the test says, so that encodings finish in a chosen order.
    await page.evaluate(() => {
      window.readDelays = [];
      const read = FileReader.prototype.readAsDataURL;
      FileReader.prototype.readAsDataURL = function (blob) {
        const outer = this;
        const inner = new FileReader();
        const delay = window.readDelays.shift() || 0;
        inner.onload = () => setTimeout(() => {
          Object.defineProperty(outer, 'result', { value: inner.result });
          outer.onload();
        }, delay);
        read.call(inner, blob);
      };
    });
    await openTenantForm(page, 'T-001');
    await page.evaluate(() => { window.readDelays = [1500, 0]; });
    await page.setInputFiles(galleryInput('photo'), file('camera.jpg'));
    const second = await pick(page, galleryInput('photo'), 'small.bmp');
    await page.waitForTimeout(2500);
    assert.equal(await page.getAttribute('#prev_photo', 'src'), second, 'the slower, earlier pick does not come back');

    await page.evaluate(() => { window.readDelays = [1500]; });
    await page.setInputFiles(galleryInput('idBack'), file('square.png'));
    await page.click('[data-clearimg="idBack"]');
    await page.waitForTimeout(2500);
    assert.equal(await page.getAttribute('#prev_idBack', 'src'), null, 'a clear after a pick stays');

    await page.evaluate(() => { window.readDelays = [1500]; });
    await page.setInputFiles(galleryInput('signature'), file('square.png'));
    assert.notEqual(await closeChangedForm(page), null);
    await openTenantForm(page, 'T-002');
    await page.waitForTimeout(2500);
    assert.equal(await page.getAttribute('#prev_signature', 'src'), null);
    const revision = await storedRevision(page);
    await page.click('#saveTenant');
    await waitForStored(page, (stored) => stored > revision, storedRevision);
    assert.deepEqual((await storedDoc(page)).tenants, [app.seed.tenants[0], app.seed.tenants[1]]);
  });

  test('picking the same file again after a clear takes it again', async () => {
    app = await openOnDocument();
    const { page } = app;
    await openTenantForm(page);
    const first = await pick(page, galleryInput('extra2'), 'strip.png');
    await page.click('[data-clearimg="extra2"]');
    assert.equal(await pick(page, galleryInput('extra2'), 'strip.png'), first);
  });
});

describe('image viewer', () => {
  let app;
  afterEach(() => app.close());

  test('card images open enlarged alone; from the detail window the viewer replaces it and closes to the view', async () => {
    app = await openOnDocument();
    const { page } = app;
    const readViewer = () => page.evaluate(() => ({
      title: document.querySelector('.modalHead h3').textContent,
      body: Array.from(document.querySelectorAll('.modalBody *')).map((el) => [el.tagName, el.getAttribute('style'), el.className, el.getAttribute('src')]),
      foot: document.querySelectorAll('.modalFoot').length,
      modals: document.querySelectorAll('.modal').length
    }));
    await page.click('#nav [data-view="tenants"]');
    await page.click('.tenant-card:nth-child(2) .uploadPreview img:nth-child(2)');
    assert.deepEqual(await readViewer(), {
      title: 'ছবি',
      body: [['DIV', 'text-align:center', '', null], ['IMG', null, 'imagePreview', 'assets/id-back.svg']],
      foot: 0,
      modals: 1
    });
    await page.click('#xModal');
    await page.click('.topbar [data-lang="en"]');
    await page.click('[data-viewtenant="T-001"]');
    await page.click('.docGallery img');
    assert.deepEqual(await readViewer(), {
      title: 'Image',
      body: [['DIV', 'text-align:center', '', null], ['IMG', null, 'imagePreview', 'assets/id-front.svg']],
      foot: 0,
      modals: 1
    });
    await page.click('#xModal');
    assert.equal(await page.innerHTML('#modalRoot'), '');
    assert.equal(await page.isVisible('.tenant-grid'), true);
    assert.deepEqual(app.errors, []);
  });
});
