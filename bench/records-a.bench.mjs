// The image pipeline on a 4000x3000 JPEG (picked in a real tenant form, until the preview shows
// the result) next to the platform's shortest way to the same JPEG; the units and tenants views
// drawn on the large document next to putting the same markup in place bare; and the save of 200
// tenants with six 1000-pixel JPEG pictures each next to a bare IndexedDB put of the same object.
// Goal: every view drawn within 50 ms.
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { loadLargeDocument } from './lib/large-document.mjs';
import { drawTimes } from './lib/draw-times.mjs';
import { openModulesPage } from './lib/modules-page.mjs';
import { saveTimes } from './lib/save-times.mjs';

// BENCH_QUICK=1 (make test): a couple of rounds, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const PICKS = QUICK ? 2 : 5;
const ROUNDS = QUICK ? 2 : 7;
const SAVES = QUICK ? 2 : 5;
const GOAL_MS = 50;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;
const ratio = (a, b) => `${(a / b).toFixed(2)}x`;

// In the page: from the change event of the photo slot's file input until its preview is given
// the JPEG; the caller picks the file after starting this.
function watchPick() {
  return new Promise((resolve) => {
    const input = document.querySelector('input[data-imgkey="photo"]:not([capture])');
    const preview = document.getElementById('prev_photo');
    let started = 0;
    input.addEventListener('change', () => { started = performance.now(); }, { capture: true, once: true });
    // Every pick of the same file gives the same JPEG; setting it still counts as a change.
    new MutationObserver((changes, observer) => {
      if (!started) return;
      observer.disconnect();
      resolve(performance.now() - started);
    }).observe(preview, { attributes: true });
  });
}

// In the page: decoding the same file straight to a bitmap, drawing it at 1000x750 and encoding
// the JPEG, with no data URLs on the way in.
async function bareEncodeTime() {
  const file = document.getElementById('benchFile').files[0];
  const started = performance.now();
  const bitmap = await createImageBitmap(file);
  const canvas = new OffscreenCanvas(1000, 750);
  canvas.getContext('2d').drawImage(bitmap, 0, 0, 1000, 750);
  await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.72 });
  return performance.now() - started;
}

// In the page: 200 tenants, each with six 1000x750 JPEG pictures, taken in turn from twelve made of
// the pipeline's own result with a little noise, so that no two pictures of a tenant are alike;
// gives the pictures' total size.
async function loadPictureTenants() {
  const source = new Image();
  source.src = document.getElementById('prev_photo').getAttribute('src');
  await source.decode();
  const canvas = document.createElement('canvas');
  canvas.width = 1000;
  canvas.height = 750;
  const context = canvas.getContext('2d');
  const picture = (seed) => {
    context.drawImage(source, 0, 0);
    const pixels = context.getImageData(0, 0, 1000, 750);
    let state = seed;
    for (let i = 0; i < pixels.data.length; i += 4) {
      state = (state * 1103515245 + 12345) >>> 0;
      const shift = (state >>> 24) % 25 - 12;
      pixels.data[i] += shift;
      pixels.data[i + 1] += shift;
      pixels.data[i + 2] += shift;
    }
    context.putImageData(pixels, 0, 0);
    return canvas.toDataURL('image/jpeg', 0.72);
  };
  const db = (await window.appModules()).currentDoc();
  const keys = ['photo', 'idFront', 'idBack', 'extra1', 'extra2', 'signature'];
  const pictures = Array.from({ length: 12 }, (_, i) => picture(i + 1));
  let bytes = 0;
  db.tenants = Array.from({ length: 200 }, (_, i) => {
    const tenant = { ...db.tenants[i % db.tenants.length], id: `T-${i}`, name: `ভাড়াটিয়া ${i}` };
    keys.forEach((key, k) => { tenant[key] = pictures[(i + k) % pictures.length]; bytes += tenant[key].length; });
    return tenant;
  });
  return bytes;
}

const dir = await mkdtemp(join(tmpdir(), 'tovra-bench-images-'));
const app = await openModulesPage();
try {
  const { page } = app;
  const photo = join(dir, 'camera.jpg');
  // A smooth, photo-like picture: a small plasma cloud enlarged.
  await promisify(execFile)('convert', ['-size', '500x375', '-seed', '7', 'plasma:fractal', '-resize', '4000x3000!', '-quality', '90', photo]);

  await page.click('#nav [data-view="tenants"]');
  await page.click('[data-add="tenant"]');
  await page.evaluate(() => document.body.insertAdjacentHTML('beforeend', '<input type="file" id="benchFile" hidden>'));
  await page.setInputFiles('#benchFile', photo);
  const pipeline = [];
  const bareEncode = [];
  for (let i = 0; i < PICKS; i++) {
    const watched = page.evaluate(watchPick);
    await page.setInputFiles('input[data-imgkey="photo"]:not([capture])', photo);
    pipeline.push(await watched);
    bareEncode.push(await page.evaluate(bareEncodeTime));
  }

  const pictureBytes = await page.evaluate(loadPictureTenants);
  await page.click('#cancelModal');
  const saves = await page.evaluate(saveTimes, [SAVES, ['strict']]);

  const size = await loadLargeDocument(page);
  const draws = {};
  for (const key of ['units', 'tenants']) draws[key] = await page.evaluate(drawTimes, [key, ROUNDS]);

  console.log(`pipeline, 4000x3000 JPEG to 1000x750:  ${ms(median(pipeline))}`);
  console.log(`bare bitmap decode, draw and encode:   ${ms(median(bareEncode))}  (pipeline ${ratio(median(pipeline), median(bareEncode))})`);
  console.log(`large document: ${(size / 1e6).toFixed(1)} MB as JSON, 1,000 units and 1,000 tenants`);
  for (const [key, times] of Object.entries(draws)) {
    const view = median(times.view);
    const bare = median(times.bare);
    console.log(`${key} view drawn:  ${ms(view)}  (bare markup ${ms(bare)}, ${ratio(view, bare)}; goal ${GOAL_MS} ms: ${view <= GOAL_MS ? 'met' : 'NOT met'})`);
  }
  console.log(`200 tenants x 6 pictures: ${(pictureBytes / 1e6).toFixed(1)} MB of data URLs`);
  console.log(`save:      ${ms(median(saves.save))}`);
  console.log(`bare put:  ${ms(median(saves.strict))}  (save ${ratio(median(saves.save), median(saves.strict))})`);
} finally {
  await app.close();
  await rm(dir, { recursive: true, force: true });
}
