// Start-up time of the web application (navigation to the dashboard drawn) with the sample data and
// with a large document, and the time of one save at that size next to a bare IndexedDB put of the
// same object in the same page. Goal: a save within 1.3x of the bare put.
import { chooseStart } from '../tests/web/lib/app.mjs';
import { loadLargeDocument } from './lib/large-document.mjs';
import { openModulesPage } from './lib/modules-page.mjs';
import { startupTimes, withStartupPage } from './lib/startup-times.mjs';
import { saveTimes } from './lib/save-times.mjs';

// BENCH_QUICK=1 (make test): a couple of rounds, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const STARTS = QUICK ? 2 : 5;
const SAVES = QUICK ? 2 : 7;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

function startupMedians() {
  return withStartupPage(async (page) => {
    // A device without data asks how to begin: the sample is what is measured first.
    await chooseStart(page, 'sample');
    const sample = median(await startupTimes(page, STARTS));
    const size = await loadLargeDocument(page);
    const large = median(await startupTimes(page, STARTS));
    return { sample, large, size };
  });
}

// Saves are timed in the modules page, where the page's own save can be called.
async function saveMedians() {
  const app = await openModulesPage();
  try {
    await loadLargeDocument(app.page);
    const times = await app.page.evaluate(saveTimes, [SAVES, ['strict', 'relaxed']]);
    return { save: median(times.save), bare: median(times.strict), relaxed: median(times.relaxed) };
  } finally {
    await app.close();
  }
}

const starts = await startupMedians();
const { save, bare, relaxed } = await saveMedians();

console.log(`start-up, sample data:             ${ms(starts.sample)}`);
console.log(`start-up, large document:          ${ms(starts.large)}  (${(starts.size / 1e6).toFixed(1)} MB as JSON; ${(starts.large / starts.sample).toFixed(2)}x the sample)`);
console.log(`save of the large document:        ${ms(save)}`);
console.log(`bare put, strict durability:       ${ms(bare)}  (the limit)`);
console.log(`bare put, relaxed durability:      ${ms(relaxed)}  (for comparison)`);
console.log(`save / bare put: ${(save / bare).toFixed(2)}x  (goal 1.3x or less: ${save / bare <= 1.3 ? 'met' : 'NOT met'})`);
