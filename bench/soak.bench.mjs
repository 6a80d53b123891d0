// A working day with pictures: the shipped page (from its files) on 300 tenants with 3 pictures each, through rounds
// of every view, 20 detail windows, a search, and a payment added and deleted. After each round the
// JavaScript heap after garbage collection (goals: at most 80 MB, and from round 10 to the last
// within 5%) and the page's processes' memory, with its growth. The reference is the same page's
// heap on the same tenants without pictures, measured in the same run.
// Two breakdowns say what any growth is: heap snapshots split the heap into compiled code (which
// grows as more functions turn hot, the test driver's own included) and everything else (the
// records, the pictures' handles, the page); and after the last round the driver lets go of the
// browser (an attached driver keeps a copy of every picture the page loads) and the browser is told
// memory is short, as the system tells it on a full PC, to show how much of the processes' memory
// is caches it gives back (decoded pictures) and how much the page keeps.
// BENCH_QUICK=1 (make test): 30 tenants and 3 rounds, to show that it still runs to its end.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { collectDialogs, startOnDocument } from '../tests/web/lib/fixture.mjs';
import { FILE_URL, keepSession, waitForStart } from '../tests/web/lib/app.mjs';
import { newProfile, removeProfile } from '../tests/web/lib/chromium.mjs';
import { startDetachableChromium } from './lib/detachable-chromium.mjs';

const QUICK = Boolean(process.env.BENCH_QUICK);
const TENANTS = QUICK ? 30 : 300;
// BENCH_SOAK_ROUNDS sets another number of rounds (a shorter look).
const ROUNDS = Number(process.env.BENCH_SOAK_ROUNDS) || (QUICK ? 3 : 100);
const STEADY_FROM = QUICK ? 2 : 10;
const DETAILS = 20;
const HEAP_GOAL_MB = 80;
const DRIFT_GOAL = 0.05;
const run = promisify(execFile);
const mb = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;

// Twelve photo-like JPEGs (gradients and noise compress as photos do) as data URLs.
async function photos() {
  const dir = await mkdtemp(join(tmpdir(), 'tovra-soak-'));
  try {
    const urls = [];
    for (let i = 0; i < 12; i++) {
      const file = join(dir, `${i}.jpg`);
      await run('convert', ['-size', '1000x750', `gradient:hsl(${i * 30},50%,40%)-hsl(${i * 30 + 90},60%,70%)`,
        '-attenuate', '0.3', '+noise', 'Gaussian', '-quality', '72', file]);
      urls.push(`data:image/jpeg;base64,${(await readFile(file)).toString('base64')}`);
    }
    return urls;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

function withTenants(pictures) {
  return (doc) => {
    const model = doc.tenants[0];
    doc.tenants = Array.from({ length: TENANTS }, (_, i) => ({
      ...model, id: `T-S${i}`, name: `ভাড়াটিয়া ${i}`, phone: `017${String(i).padStart(8, '0')}`,
      ...(pictures ? { photo: pictures[i % 12], idFront: pictures[(i + 1) % 12], idBack: pictures[(i + 2) % 12] } : {})
    }));
    return doc;
  };
}

// Heap after a full collection, in bytes.
async function heapAfterGc(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  return (await cdp.send('Runtime.getHeapUsage')).usedSize;
}

// Bytes of the heap in compiled code and in everything else, from a heap snapshot after a full
// collection.
async function heapBreakdown(cdp) {
  const chunks = [];
  const collect = (event) => chunks.push(event.chunk);
  cdp.on('HeapProfiler.addHeapSnapshotChunk', collect);
  try {
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
  } finally {
    cdp.off('HeapProfiler.addHeapSnapshotChunk', collect);
  }
  const { snapshot: { meta }, nodes } = JSON.parse(chunks.join(''));
  const width = meta.node_fields.length;
  const typeAt = meta.node_fields.indexOf('type');
  const sizeAt = meta.node_fields.indexOf('self_size');
  const types = meta.node_types[0];
  const bytes = { code: 0, other: 0 };
  for (let at = 0; at < nodes.length; at += width) {
    const type = types[nodes[at + typeAt]];
    // Native and synthetic nodes are the renderer's own objects and the snapshot's groupings.
    if (type === 'native' || type === 'synthetic') continue;
    bytes[type === 'code' ? 'code' : 'other'] += nodes[at + sizeAt];
  }
  return bytes;
}

// Resident memory of the browser's renderer processes, in bytes.
async function rendererMemory(browserCdp) {
  const { processInfo } = await browserCdp.send('SystemInfo.getProcessInfo');
  let total = 0;
  for (const info of processInfo.filter((entry) => entry.type === 'renderer')) {
    const status = await readFile(`/proc/${info.id}/status`, 'utf8').catch(() => '');
    const kib = /^VmRSS:\s+(\d+) kB/m.exec(status);
    if (kib) total += Number(kib[1]) * 1024;
  }
  return total;
}

// The renderers' memory once the browser has been told that memory is critically short, read when
// two readings a second apart agree within 1% (or after 20 s).
async function memoryUnderPressure(cdp, browserCdp) {
  await cdp.send('Memory.simulatePressureNotification', { level: 'critical' });
  await cdp.send('HeapProfiler.collectGarbage');
  let before = await rendererMemory(browserCdp);
  for (let tries = 0; tries < 20; tries++) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const now = await rendererMemory(browserCdp);
    if (Math.abs(now - before) <= before * 0.01) return now;
    before = now;
  }
  return before;
}

async function view(page, name) {
  await page.click(`#nav [data-view="${name}"]`);
}

// One round of a working day. Waits go through locators: an element handle (what waitForSelector
// gives back) keeps its element alive in the page until the page closes, so every closed window
// would count as the page's own memory.
async function round(page, index) {
  const views = await page.$$eval('#nav [data-view]', (buttons) => buttons.map((button) => button.dataset.view));
  for (const name of views) await view(page, name);
  await view(page, 'tenants');
  const ids = await page.$$eval('[data-viewtenant]', (buttons) => buttons.map((button) => button.dataset.viewtenant));
  for (const id of ids.slice(0, DETAILS)) {
    await page.click(`[data-viewtenant="${id}"]`);
    await page.locator('#modalRoot .modal').first().waitFor();
    await page.keyboard.press('Escape');
    await page.waitForSelector('#modalRoot .modal', { state: 'detached' });
  }
  const search = '#main .listbar input[type="search"]';
  await page.fill(search, `ভাড়াটিয়া ${index % 10}`);
  await page.fill(search, '');
  await view(page, 'payments');
  await page.click('[data-add="payment"]');
  await page.selectOption('#pLease', { index: 1 });
  await page.click('#savePayment');
  // The receipt shows once the payment is saved.
  await page.locator('#modalRoot .receipt').first().waitFor();
  await page.keyboard.press('Escape');
  await page.waitForSelector('#modalRoot .modal', { state: 'detached' });
  const newest = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('tovra_house_rent_local_db_v1');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('app').objectStore('app').get('db');
      get.onsuccess = () => { open.result.close(); resolve(get.result.payments.at(-1).id); };
    };
  }));
  await page.click(`[data-deltype="payments"][data-delid="${newest}"]`);
}

// The shipped page on the soak's document, started twice: the second start is the usual one, with
// the pictures in their store by then.
async function openSoakPage(context, pictures) {
  await keepSession(context);
  const page = context.pages()[0];
  await page.goto(FILE_URL);
  await waitForStart(page);
  await startOnDocument(page, withTenants(pictures));
  await page.reload();
  await page.waitForSelector('#nav [data-view="tenants"]');
  return page;
}

async function soak(pictures, label) {
  const profile = await newProfile();
  const browserRun = await startDetachableChromium(profile);
  try {
    const { browser, context } = await browserRun.attach();
    const page = await openSoakPage(context, pictures);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    collectDialogs(page);
    const cdp = await context.newCDPSession(page);
    const browserCdp = await browser.newBrowserCDPSession();
    const heaps = [];
    const memory = [];
    const breakdowns = [];
    for (let i = 0; i < ROUNDS; i++) {
      await round(page, i);
      heaps.push(await heapAfterGc(cdp));
      memory.push(await rendererMemory(browserCdp));
      const counted = i + 1;
      if (counted === STEADY_FROM || counted === ROUNDS || (counted > STEADY_FROM && counted % 10 === 0)) {
        breakdowns.push({ round: counted, ...await heapBreakdown(cdp) });
      }
      if (!QUICK && counted % 10 === 0) {
        const { code, other } = breakdowns.at(-1);
        console.log(`  ${label}, round ${counted}: heap ${mb(heaps.at(-1))} (compiled code ${mb(code)}, the rest ${mb(other)}), renderers ${mb(memory.at(-1))}`);
      }
    }
    if (errors.length) throw new Error(`the page failed: ${errors.join('; ')}`);
    await browserRun.detach(browser);
    const again = await browserRun.attach();
    const pressed = await memoryUnderPressure(await again.context.newCDPSession(again.context.pages()[0]), await again.browser.newBrowserCDPSession());
    await browserRun.detach(again.browser);
    return { heaps, memory, breakdowns, pressed };
  } finally {
    await browserRun.stop();
    await removeProfile(profile);
  }
}

const pictures = await photos();
console.log(`soak: ${TENANTS} tenants x 3 pictures (1000x750 JPEG), ${ROUNDS} rounds of every view, ${DETAILS} detail windows, a search, a payment added and deleted`);
const withPictures = await soak(pictures, 'with pictures');
const reference = await soak(null, 'without pictures');
const last = withPictures.heaps.at(-1);
const steady = withPictures.heaps.slice(STEADY_FROM - 1);
const spread = (values) => (Math.max(...values) - Math.min(...values)) / Math.min(...values);
const drift = spread(steady);
const codeDrift = spread(withPictures.breakdowns.map(({ code }) => code));
const otherDrift = spread(withPictures.breakdowns.map(({ other }) => other));
const [firstBreakdown, lastBreakdown] = [withPictures.breakdowns[0], withPictures.breakdowns.at(-1)];
console.log(`  heap after GC, last round: ${mb(last)}   (the same tenants without pictures: ${mb(reference.heaps.at(-1))})`);
console.log(`  heap after GC from round ${STEADY_FROM} to ${ROUNDS}: ${mb(Math.min(...steady))} to ${mb(Math.max(...steady))}`);
console.log(`  of which compiled code: ${mb(firstBreakdown.code)} at round ${firstBreakdown.round}, ${mb(lastBreakdown.code)} at round ${lastBreakdown.round}`
  + ` (spread ${(codeDrift * 100).toFixed(1)}%); the rest: ${mb(firstBreakdown.other)} to ${mb(lastBreakdown.other)} (spread ${(otherDrift * 100).toFixed(1)}%)`);
if (withPictures.memory.length) {
  console.log(`  renderer memory: ${mb(withPictures.memory[0])} after round 1, ${mb(withPictures.memory.at(-1))} after round ${ROUNDS}`
    + ` (+${mb(withPictures.memory.at(-1) - withPictures.memory[0])}; without pictures ${mb(reference.memory.at(-1))})`);
  console.log(`  renderer memory with the driver gone and the browser told memory is short: ${mb(withPictures.pressed)}`
    + ` (without pictures ${mb(reference.pressed)})`);
}
console.log(`heap after GC:              ${mb(last)}   goal at most ${HEAP_GOAL_MB} MB: ${last <= HEAP_GOAL_MB * 1e6 ? 'met' : 'NOT met'}`);
console.log(`heap drift (round ${STEADY_FROM} on):     ${(drift * 100).toFixed(1)}%   goal within ${DRIFT_GOAL * 100}%: ${drift <= DRIFT_GOAL ? 'met' : 'NOT met'}`);
console.log(`  outside compiled code:    ${(otherDrift * 100).toFixed(1)}%   goal within ${DRIFT_GOAL * 100}%: ${otherDrift <= DRIFT_GOAL ? 'met' : 'NOT met'}`);
