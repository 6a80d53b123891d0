// Drawing time of the agreements, rent collection and utility bill views on the large document
// (1,000 agreements, 24,000 payments, 24,000 bills): the application's redraw (markup built,
// put in place, handlers bound, laid out) next to the browser putting the same finished markup in
// place and laying it out. Goal: every view drawn within 50 ms.
import { launch, newProfile, removeProfile } from '../tests/web/lib/chromium.mjs';
import { WEBAPP, exposeInternals, keepSession, waitForStart } from '../tests/web/lib/app.mjs';
import { startStaticServer } from '../tests/web/lib/server.mjs';
import { loadLargeDocument } from './lib/large-document.mjs';

const VIEWS = ['leases', 'payments', 'utilities'];
const ROUNDS = 5;
const GOAL = 50;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Both replace a drawing of the same size, as a redraw after a change does; reading the height
// makes the browser lay the page out before the clock stops.
function drawTimes(rounds) {
  const main = document.getElementById('main');
  const result = { draw: [], bare: [], rows: main.querySelectorAll('tbody tr').length };
  for (let i = 0; i < rounds; i++) {
    let started = performance.now();
    window.__tovra.render();
    void main.offsetHeight;
    result.draw.push(performance.now() - started);
    const markup = main.innerHTML;
    started = performance.now();
    main.innerHTML = markup;
    void main.offsetHeight;
    result.bare.push(performance.now() - started);
  }
  return result;
}

const server = await startStaticServer(WEBAPP);
const profile = await newProfile();
try {
  const context = await launch(profile, { serviceWorkers: 'block' });
  await exposeInternals(context);
  await keepSession(context);
  const page = await context.newPage();
  await page.goto(server.url + 'index.html');
  await waitForStart(page);
  const size = await loadLargeDocument(page);
  console.log(`large document: ${(size / 1e6).toFixed(1)} MB as JSON`);

  for (const view of VIEWS) {
    await page.click(`#nav [data-view="${view}"]`, { timeout: 0 });
    const times = await page.evaluate(drawTimes, ROUNDS);
    const draw = median(times.draw);
    const bare = median(times.bare);
    console.log(`${view.padEnd(10)} ${String(times.rows).padStart(6)} rows: drawn in ${draw.toFixed(1)} ms; ` +
      `the same markup put in place ${bare.toFixed(1)} ms (${(draw / bare).toFixed(2)}x); ` +
      `goal ${GOAL} ms: ${draw <= GOAL ? 'met' : 'NOT met'}`);
  }
  await context.close();
} finally {
  await server.close();
  await removeProfile(profile);
}
