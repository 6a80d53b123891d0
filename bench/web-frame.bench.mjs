// Start-up time of the web application (navigation to the dashboard drawn) with the sample data and
// with a large document, and the time of one save at that size next to a bare IndexedDB put of the
// same object in the same page. Goal: a save within 1.3x of the bare put.
import { launch, newProfile, removeProfile } from '../tests/web/lib/chromium.mjs';
import { WEBAPP, exposeInternals, keepSession, waitForStart } from '../tests/web/lib/app.mjs';
import { startStaticServer } from '../tests/web/lib/server.mjs';
import { loadLargeDocument } from './lib/large-document.mjs';

const STARTS = 5;
const SAVES = 7;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// Records, in the page, the moment the shell shows with its navigation drawn.
function watchFirstDrawing() {
  const drawn = () => {
    const shell = document.getElementById('appShell');
    return shell && !shell.classList.contains('hidden') && document.querySelectorAll('#nav .navbtn').length === 14;
  };
  new MutationObserver((changes, observer) => {
    if (drawn()) {
      window.drawnAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true });
}

async function startupTimes(page) {
  const times = [];
  for (let i = 0; i < STARTS; i++) {
    await page.reload();
    await waitForStart(page);
    await page.waitForFunction(() => window.drawnAt !== undefined);
    times.push(await page.evaluate(() => window.drawnAt));
  }
  return times;
}

// Alternates the application's save with a bare put of the same object, both waiting for the disk.
function saveTimes(rounds) {
  const bare = (durability) => new Promise((resolve, reject) => {
    const open = indexedDB.open('tovra_house_rent_local_db_v1', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      const started = performance.now();
      const tx = conn.transaction('app', 'readwrite', { durability });
      tx.objectStore('app').put(window.__tovra.db, 'db');
      tx.oncomplete = () => { const took = performance.now() - started; conn.close(); resolve(took); };
      tx.onerror = () => reject(tx.error);
    };
  });
  return (async () => {
    const result = { save: [], bare: [], relaxed: [] };
    for (let i = 0; i < rounds; i++) {
      const started = performance.now();
      await window.__tovra.save();
      result.save.push(performance.now() - started);
      result.bare.push(await bare('strict'));
      result.relaxed.push(await bare('relaxed'));
    }
    return result;
  })();
}

const server = await startStaticServer(WEBAPP);
const profile = await newProfile();
try {
  const context = await launch(profile, { serviceWorkers: 'block' });
  await exposeInternals(context);
  await keepSession(context);
  await context.addInitScript(watchFirstDrawing);
  const page = await context.newPage();
  await page.goto(server.url + 'index.html');
  await waitForStart(page);

  const seedStart = median(await startupTimes(page));

  const size = await loadLargeDocument(page);
  const largeStart = median(await startupTimes(page));

  const saves = await page.evaluate(saveTimes, SAVES);
  const save = median(saves.save);
  const bare = median(saves.bare);
  const relaxed = median(saves.relaxed);
  await context.close();

  console.log(`start-up, sample data:             ${ms(seedStart)}`);
  console.log(`start-up, large document:          ${ms(largeStart)}  (${(size / 1e6).toFixed(1)} MB as JSON; ${(largeStart / seedStart).toFixed(2)}x the sample)`);
  console.log(`save of the large document:        ${ms(save)}`);
  console.log(`bare put, strict durability:       ${ms(bare)}  (the limit)`);
  console.log(`bare put, relaxed durability:      ${ms(relaxed)}  (for comparison)`);
  console.log(`save / bare put: ${(save / bare).toFixed(2)}x  (goal 1.3x or less: ${save / bare <= 1.3 ? 'met' : 'NOT met'})`);
} finally {
  await server.close();
  await removeProfile(profile);
}
