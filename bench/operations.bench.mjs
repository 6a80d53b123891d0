// Drawing the dashboard and the reports on the large document (1,000 active leases, 24,000
// payments and bills, so 24,000 months of running accounts), each next to putting the same markup
// in place bare, when switching views and right after a change; and the backup download and
// restore of that document next to their bare parts (serialising; parsing and one IndexedDB put).
// Goal: dashboard and reports drawn and laid out within 50 ms. The restore also draws every view off the page
// to make sure the file can be shown, which costs most on this document.
import { loadLargeDocument } from './lib/large-document.mjs';
import { drawTimes } from './lib/draw-times.mjs';
import { openModulesPage } from './lib/modules-page.mjs';

// BENCH_QUICK=1 (make test): a couple of rounds, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const ROUNDS = QUICK ? 2 : 7;
const RESTORES = QUICK ? 2 : 3;
const GOAL_MS = 50;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// In the page: the download handler, from the click until the browser has the file, next to the
// serialisation alone.
async function downloadTimes(rounds) {
  const { currentDoc } = await window.appModules();
  const result = { download: [], bare: [] };
  // The file is made tenant by tenant, pictures read back from their store: done when its link is made.
  const makeUrl = URL.createObjectURL;
  let made = null;
  URL.createObjectURL = (blob) => { if (made) made(); return makeUrl.call(URL, blob); };
  for (let i = 0; i < rounds; i++) {
    const linked = new Promise((resolve) => { made = resolve; });
    let started = performance.now();
    document.getElementById('downloadBackup').click();
    await linked;
    result.download.push(performance.now() - started);
    started = performance.now();
    const text = JSON.stringify(currentDoc(), null, 2);
    if (text.length > 0) result.bare.push(performance.now() - started);
  }
  return result;
}

// In the page: parsing the backup text and one strict IndexedDB put of the result, the least a
// restore has to do.
function bareRestoreTime(text) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('tovra_house_rent_local_db_v1');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      const started = performance.now();
      const doc = JSON.parse(text);
      const tx = conn.transaction('app', 'readwrite', { durability: 'strict' });
      tx.objectStore('app').put(doc, 'db');
      tx.oncomplete = () => { const took = performance.now() - started; conn.close(); resolve(took); };
      tx.onerror = () => reject(tx.error);
    };
  });
}

const app = await openModulesPage();
try {
  const { page } = app;
  const size = await loadLargeDocument(page);

  const dashboard = await page.evaluate(drawTimes, ['dashboard', ROUNDS]);
  const reports = await page.evaluate(drawTimes, ['reports', ROUNDS]);
  // The same after a change, when every lease's running account is worked out again: with the page
  // idle in between, as before any click of the landlord's, and in the same task as the change.
  await page.evaluate(async () => {
    const [{ markChanged }, { prepareAccounts }] = await Promise.all([import('./src/store/document.js'), import('./src/store/accounts.js')]);
    window.markDocumentChanged = () => { markChanged(); prepareAccounts(); };
  });
  const dashboardChanged = await page.evaluate(drawTimes, ['dashboard', ROUNDS, 'idle']);
  const reportsChanged = await page.evaluate(drawTimes, ['reports', ROUNDS, 'idle']);
  const dashboardAtOnce = await page.evaluate(drawTimes, ['dashboard', ROUNDS, 'at once']);
  const reportsAtOnce = await page.evaluate(drawTimes, ['reports', ROUNDS, 'at once']);

  await page.click('#nav [data-view="backup"]');
  const downloads = [];
  page.on('download', (download) => downloads.push(download));
  const download = await page.evaluate(downloadTimes, ROUNDS);
  const text = await page.evaluate(async () => JSON.stringify((await window.appModules()).currentDoc(), null, 2));

  // Restore: from the file input's change to the message, confirmed and answered at once.
  page.on('dialog', (dialog) => dialog.accept());
  await page.evaluate(() => {
    document.addEventListener('change', () => { window.restoreStarted = performance.now(); }, true);
    // The landlord's confirmation, given the moment the file has been set against the device.
    new MutationObserver(() => {
      const confirm = document.getElementById('confirmRestore');
      if (confirm) confirm.click();
    }).observe(document.getElementById('modalRoot'), { childList: true });
    const alert = window.alert.bind(window);
    window.alert = (message) => { window.restoreEnded = performance.now(); window.restoreMessage = message; alert(message); };
  });
  const restore = [];
  const bareRestore = [];
  for (let i = 0; i < RESTORES; i++) {
    await page.evaluate(() => { window.restoreEnded = undefined; });
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#main label.uploadBtn')]);
    await chooser.setFiles({ name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(text, 'utf8') });
    await page.waitForFunction(() => window.restoreEnded !== undefined, null, { timeout: 60000 });
    const [took, message] = await page.evaluate(() => [window.restoreEnded - window.restoreStarted, window.restoreMessage]);
    if (message !== 'ব্যাকআপ রিস্টোর হয়েছে') throw new Error(`restore refused: ${message}`);
    restore.push(took);
    bareRestore.push(await page.evaluate(bareRestoreTime, text));
  }
  await Promise.all(downloads.map((d) => d.path()));

  const line = (label, value, bare, goal) => console.log(
    `${label.padEnd(36)}${ms(value).padStart(10)}   bare ${ms(bare).padStart(10)}   ${(value / bare).toFixed(2)}x` +
    (goal ? `   (goal ${GOAL_MS} ms: ${value <= GOAL_MS ? 'met' : 'NOT met'})` : ''));
  console.log(`large document: ${(size / 1e6).toFixed(1)} MB as JSON, ${downloads.length} downloads taken`);
  line('dashboard (bare: its markup):', median(dashboard.view), median(dashboard.bare), true);
  line('reports (bare: its markup):', median(reports.view), median(reports.bare), true);
  line('dashboard after a change:', median(dashboardChanged.view), median(dashboardChanged.bare), true);
  line('reports after a change:', median(reportsChanged.view), median(reportsChanged.bare), true);
  line('dashboard in the change\'s own task:', median(dashboardAtOnce.view), median(dashboardAtOnce.bare));
  line('reports in the change\'s own task:', median(reportsAtOnce.view), median(reportsAtOnce.bare));
  line('download (bare: serialising):', median(download.download), median(download.bare));
  line('restore (bare: parse and one put):', median(restore), median(bareRestore));
} finally {
  await app.close();
}
