// Tenants' pictures in their own store. A change to one unit with 200 tenants x 6 pictures stored,
// next to the same change with no pictures (goal: at most 1.5x); then 1,000 tenants x 6 pictures:
// the save that stores them, the start-up on them next to the start-up on the same tenants without
// pictures, and the backup download with every picture inline.
import { stat } from 'node:fs/promises';
import { waitForStart } from '../tests/web/lib/app.mjs';
import { openModulesPage } from './lib/modules-page.mjs';

// BENCH_QUICK=1 (make test): a couple of rounds, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const ROUNDS = QUICK ? 2 : 9;
// The large document's tenants. Its backup of 1,000 is about 700 MB of JSON, which Chromium has
// been seen to cancel as a download; the short mode only shows that every step still runs.
const MANY = QUICK ? 200 : 1000;
const GOAL = 1.5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;
const mb = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;

// In the page: `count` tenants, each with six 1000x750 JPEG pictures taken in turn from twelve
// photo-like ones (gradients, shapes and grain, so they compress as photos do); gives their bytes.
async function pictureTenants(count) {
  const canvas = document.createElement('canvas');
  canvas.width = 1000;
  canvas.height = 750;
  const context = canvas.getContext('2d');
  const picture = (seed) => {
    const gradient = context.createLinearGradient(0, 0, 1000, 750);
    gradient.addColorStop(0, `hsl(${seed * 30}, 50%, 40%)`);
    gradient.addColorStop(1, `hsl(${seed * 30 + 90}, 60%, 70%)`);
    context.fillStyle = gradient;
    context.fillRect(0, 0, 1000, 750);
    let state = seed;
    const next = () => { state = (state * 1103515245 + 12345) >>> 0; return state / 4294967296; };
    for (let i = 0; i < 60; i++) {
      context.fillStyle = `hsla(${next() * 360}, 50%, 50%, 0.4)`;
      context.fillRect(next() * 1000, next() * 750, next() * 300, next() * 300);
    }
    const pixels = context.getImageData(0, 0, 1000, 750);
    for (let i = 0; i < pixels.data.length; i += 4) {
      const grain = next() * 24 - 12;
      pixels.data[i] += grain;
      pixels.data[i + 1] += grain;
      pixels.data[i + 2] += grain;
    }
    context.putImageData(pixels, 0, 0);
    return canvas.toDataURL('image/jpeg', 0.72);
  };
  const pictures = Array.from({ length: 12 }, (_, i) => picture(i + 1));
  const { currentDoc } = await window.appModules();
  const doc = currentDoc();
  const keys = ['photo', 'idFront', 'idBack', 'extra1', 'extra2', 'signature'];
  const model = doc.tenants[0];
  let bytes = 0;
  doc.tenants = Array.from({ length: count }, (_, i) => {
    const tenant = { ...model, id: `T-${i}`, name: `ভাড়াটিয়া ${i}`, phone: `017${String(i).padStart(8, '0')}` };
    keys.forEach((key, k) => { tenant[key] = pictures[(i + k) % pictures.length]; bytes += tenant[key].length * 0.75; });
    return tenant;
  });
  return bytes;
}

// In the page: every picture field emptied, the rest of each tenant kept.
async function dropPictures() {
  const { currentDoc } = await window.appModules();
  for (const tenant of currentDoc().tenants) {
    for (const key of ['photo', 'idFront', 'idBack', 'extra1', 'extra2', 'signature']) tenant[key] = '';
  }
}

// In the page: the application's save, timed until it is on disk; it must reach IndexedDB.
async function timedSave() {
  const { save } = await window.appModules();
  const started = performance.now();
  if (!await save()) throw new Error('the save failed');
  return performance.now() - started;
}

// In the page: one unit's note changed and saved, `rounds` times; the save times.
async function unitChanges(rounds) {
  const { currentDoc, save } = await window.appModules();
  const times = [];
  for (let i = 0; i < rounds; i++) {
    currentDoc().units[0].note = `checked ${i}`;
    const started = performance.now();
    if (!await save()) throw new Error('the save failed');
    times.push(performance.now() - started);
  }
  return times;
}

async function startUp(page) {
  const started = Date.now();
  await page.reload();
  await waitForStart(page, { timeout: 300000 });
  await page.click('#nav [data-view="tenants"]', { timeout: 300000 });
  return Date.now() - started;
}

const app = await openModulesPage();
try {
  const { page } = app;
  await page.evaluate(pictureTenants, 200);
  await page.evaluate(timedSave);
  const withPictures = median(await page.evaluate(unitChanges, ROUNDS));
  await page.evaluate(dropPictures);
  await page.evaluate(timedSave);
  const without = median(await page.evaluate(unitChanges, ROUNDS));
  const changeRatio = withPictures / without;
  console.log(`change to one unit, 200 tenants x 6 pictures stored: ${ms(withPictures)}`);
  console.log(`the same change, no pictures:                      ${ms(without)}  (${changeRatio.toFixed(2)}x; goal ${GOAL}x: ${changeRatio <= GOAL ? 'met' : 'NOT met'})`);

  const bytes = await page.evaluate(pictureTenants, MANY);
  const storing = await page.evaluate(timedSave);
  const docSize = await page.evaluate(async () => JSON.stringify((await window.appModules()).currentDoc()).length);
  const startWith = median([await startUp(page), await startUp(page), await startUp(page)]);
  const saveAfter = median(await page.evaluate(unitChanges, 5));
  await page.click('#nav [data-view="backup"]');
  const downloadStarted = Date.now();
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 600000 }), page.click('#downloadBackup')]);
  const file = await download.path();
  const downloadTime = Date.now() - downloadStarted;
  const fileSize = (await stat(file)).size;
  await page.evaluate(dropPictures);
  await page.evaluate(timedSave);
  const startWithout = median([await startUp(page), await startUp(page), await startUp(page)]);
  console.log(`${MANY.toLocaleString('en')} tenants x 6 pictures: ${mb(bytes)} of pictures, the document without them ${mb(docSize)}`);
  console.log(`storing them (first save):  ${ms(storing)}`);
  console.log(`start-up to the tenants view: ${ms(startWith)}  (the same tenants without pictures ${ms(startWithout)}, ${(startWith / startWithout).toFixed(2)}x)`);
  console.log(`save of a change afterwards: ${ms(saveAfter)}`);
  console.log(`backup download: ${ms(downloadTime)} for a ${mb(fileSize)} file`);
} finally {
  await app.close();
}
