// The change log on the large document: a one-field change saved (its operation noted as it is
// made, applied, and written with the document and the records' clocks) next to a bare IndexedDB
// put of the same document; and start-up with 100,000 operations in the log next to start-up without.
// Goals: the change within 1.3x the bare put; start-up with the log within 1.2x.
// (Merging operations from another window: bench/merge.bench.mjs.)
import { DB_NAME } from '../tests/web/lib/app.mjs';
import { loadLargeDocument } from './lib/large-document.mjs';
import { openModulesPage } from './lib/modules-page.mjs';
import { startupTimes, withStartupPage } from './lib/startup-times.mjs';

// BENCH_QUICK=1 (make test): a couple of rounds and a smaller log, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const ROUNDS = QUICK ? 2 : 7;
const STARTS = QUICK ? 2 : 5;
const LOG_SIZE = QUICK ? 5000 : 100000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;
const verdict = (ratio, goal) => `${ratio.toFixed(2)}x (goal ${goal}x or less: ${ratio <= goal ? 'met' : 'NOT met'})`;

// In the modules page: a change of one tenant's note, from the commit until it is on disk, next to a
// bare put of the document. The page shows the settings, whose drawing is small, so that what is
// timed is the change and its save, not the redrawing of a large view (bench/operations.bench.mjs).
async function changeTimes([rounds, name]) {
  const [{ currentDoc }, { commit }] = await Promise.all([import('./src/store/document.js'), import('./src/ui/changes.js')]);
  const bare = () => new Promise((resolve, reject) => {
    const open = indexedDB.open(name);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      const started = performance.now();
      const tx = conn.transaction('app', 'readwrite', { durability: 'strict' });
      tx.objectStore('app').put(currentDoc(), 'db');
      tx.oncomplete = () => { const took = performance.now() - started; conn.close(); resolve(took); };
      tx.onerror = () => reject(tx.error);
    };
  });
  const result = { change: [], bare: [] };
  for (let i = 0; i < rounds; i++) {
    const started = performance.now();
    if (!await commit((doc) => { doc.tenants[i % doc.tenants.length].note = `round ${i}`; })) throw new Error('the change was not stored');
    result.change.push(performance.now() - started);
    result.bare.push(await bare());
  }
  return result;
}

// In the page: `count` operations of other windows written into the log, as saves leave them.
function fillLog([name, count]) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(name);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      const tx = conn.transaction('ops', 'readwrite');
      const log = tx.objectStore('ops');
      for (let i = 0; i < count; i++) {
        const stamp = `${String(1700000000000 + i).padStart(15, '0')}-00000-DEV-BENCH.W1`;
        const id = `P-${String(i % 24000).padStart(5, '0')}`;
        log.put({ op: 'set', collection: 'payments', id, fields: { note: `edit ${i}` }, was: { note: '' }, stamp, device: 'DEV-BENCH.W1' }, stamp);
      }
      tx.oncomplete = () => { conn.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  });
}

function startupMedians() {
  return withStartupPage(async (page) => {
    await loadLargeDocument(page);
    const without = median(await startupTimes(page, STARTS));
    await page.evaluate(fillLog, [DB_NAME, LOG_SIZE]);
    const withLog = median(await startupTimes(page, STARTS));
    return { without, withLog };
  });
}

async function changeMedians() {
  const app = await openModulesPage();
  try {
    await loadLargeDocument(app.page);
    await app.page.click('#nav [data-view="settings"]');
    const times = await app.page.evaluate(changeTimes, [ROUNDS, DB_NAME]);
    return { change: median(times.change), bare: median(times.bare) };
  } finally {
    await app.close();
  }
}

const { change, bare } = await changeMedians();
const { without, withLog } = await startupMedians();

console.log(`one-field change saved, large document: ${ms(change)}`);
console.log(`bare put, strict durability:             ${ms(bare)}  (the reference)`);
console.log(`change / bare put: ${verdict(change / bare, 1.3)}`);
console.log(`start-up, no log:                        ${ms(without)}`);
console.log(`start-up, ${LOG_SIZE} operations in the log:  ${ms(withLog)}`);
console.log(`with log / without: ${verdict(withLog / without, 1.2)}`);
