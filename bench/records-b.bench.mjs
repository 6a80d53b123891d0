// Drawing time of the agreements, rent collection and utility bill views on the large document
// (1,000 agreements, 24,000 payments, 24,000 bills): the application's redraw (markup built,
// put in place, handlers bound, laid out) next to the browser putting the same finished markup in
// place and laying it out. Goal: every view drawn within 50 ms.
import { loadLargeDocument } from './lib/large-document.mjs';
import { openModulesPage } from './lib/modules-page.mjs';

const VIEWS = ['leases', 'payments', 'utilities'];
// BENCH_QUICK=1 (make test): a couple of rounds, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const ROUNDS = QUICK ? 2 : 5;
const GOAL = 50;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Both replace a drawing of the same size, as a redraw after a change does; reading the height
// makes the browser lay the page out before the clock stops.
async function redrawTimes(rounds) {
  const { render } = await window.appModules();
  const main = document.getElementById('main');
  const result = { draw: [], bare: [], rows: main.querySelectorAll('tbody tr').length };
  for (let i = 0; i < rounds; i++) {
    let started = performance.now();
    render();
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

const app = await openModulesPage();
try {
  const { page } = app;
  const size = await loadLargeDocument(page);
  console.log(`large document: ${(size / 1e6).toFixed(1)} MB as JSON`);

  for (const view of VIEWS) {
    await page.click(`#nav [data-view="${view}"]`, { timeout: 0 });
    const times = await page.evaluate(redrawTimes, ROUNDS);
    const draw = median(times.draw);
    const bare = median(times.bare);
    console.log(`${view.padEnd(10)} ${String(times.rows).padStart(6)} rows: drawn in ${draw.toFixed(1)} ms; ` +
      `the same markup put in place ${bare.toFixed(1)} ms (${(draw / bare).toFixed(2)}x); ` +
      `goal ${GOAL} ms: ${draw <= GOAL ? 'met' : 'NOT met'}`);
  }
} finally {
  await app.close();
}
