// Every list view and the dashboard drawn on the large document (1,000 units, tenants and leases,
// 24,000 payments and bills, 5,000 visitors, 2,000 expenses), from the click on its navigation
// button until the page is laid out, next to the same view on the same kind of document cut to
// 100 records a collection; and a search keystroke in each list, from the input event until the
// list is laid out again, on both. Goal: every view drawn and every keystroke answered within 50 ms.
import { loadLargeDocument } from './lib/large-document.mjs';
import { drawTimes } from './lib/draw-times.mjs';
import { openModulesPage } from './lib/modules-page.mjs';

// BENCH_QUICK=1 (make test): a couple of rounds, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const ROUNDS = QUICK ? 2 : 7;
const GOAL_MS = 50;
const SMALL = 100;
const VIEWS = ['dashboard', 'units', 'tenants', 'leases', 'payments', 'utilities', 'vehicles', 'maintenance', 'visitors',
  'expenses', 'notices'];
// What is typed into each list's search, one keystroke at a time; each names records of the document.
const TYPED = {
  units: 'x-12', tenants: '০১৭১১-০০০১২', leases: 'agr-2025-0012', payments: 'ভাড়াটিয়া ১২', utilities: 'x-12',
  vehicles: '০১৭১১ ০০০', maintenance: 'মেরামত', visitors: 'অতিথি ১২', expenses: 'মেরামত', notices: 'ভাড়া'
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// In the page: each prefix of `typed` put in the list's search box as a keystroke would, timed from
// the input event until the page is laid out. `before` runs ahead of each keystroke, untimed:
// 'kept' leaves the document as it is; 'changed' marks it changed, as a save does, so every search
// text is checked against its record; 'fresh' replaces it by a copy, so no search text is made yet
// (the first keystroke before the page had a moment to make them). Gives the times and the count.
async function keystrokeTimes([key, typed, before]) {
  const store = await import('./src/store/document.js');
  document.querySelector(`#nav [data-view="${key}"]`).click();
  const layout = () => document.body.offsetHeight;
  const times = [];
  for (let i = 1; i <= typed.length; i++) {
    const input = document.getElementById('listSearch');
    input.focus();
    input.value = typed.slice(0, i);
    input.setSelectionRange(i, i);
    if (before === 'changed') store.markChanged();
    if (before === 'fresh') store.replaceDoc(structuredClone(store.currentDoc()));
    layout();
    const started = performance.now();
    input.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: typed[i - 1] }));
    layout();
    times.push(performance.now() - started);
    if (document.activeElement.id !== 'listSearch') throw new Error(`${key}: the search box lost the focus`);
  }
  const count = document.querySelector('#main .listCount').textContent;
  const input = document.getElementById('listSearch');
  input.value = '';
  input.dispatchEvent(new InputEvent('input', { bubbles: true }));
  return { times, count };
}

async function measure(page) {
  const draws = {};
  for (const key of VIEWS) draws[key] = median((await page.evaluate(drawTimes, [key, ROUNDS])).view);
  const keystrokes = {};
  for (const key of Object.keys(TYPED)) {
    const rounds = [];
    let count = '';
    for (let i = 0; i < 3; i++) {
      const result = await page.evaluate(keystrokeTimes, [key, TYPED[key], 'kept']);
      rounds.push(...result.times);
      count = result.count;
    }
    keystrokes[key] = { time: median(rounds), count };
  }
  const changed = median((await page.evaluate(keystrokeTimes, ['payments', TYPED.payments, 'changed'])).times);
  const fresh = median((await page.evaluate(keystrokeTimes, ['payments', TYPED.payments.slice(0, 3), 'fresh'])).times);
  return { draws, keystrokes, changed, fresh };
}

const app = await openModulesPage();
try {
  const { page } = app;
  const smallSize = await loadLargeDocument(page, SMALL);
  // A first pass lets the engine compile the code, which would otherwise count against the small document.
  await measure(page);
  const small = await measure(page);
  const largeSize = await loadLargeDocument(page);
  const large = await measure(page);

  const goal = (value) => `(goal ${GOAL_MS} ms: ${value <= GOAL_MS ? 'met' : 'NOT met'})`;
  const line = (label, value, reference, note = '') => console.log(
    `${label.padEnd(40)}${ms(value).padStart(10)}   ${SMALL} records ${ms(reference).padStart(9)}   ${(value / reference).toFixed(2)}x   ${goal(value)}${note}`);
  console.log(`large document ${(largeSize / 1e6).toFixed(1)} MB as JSON; the small one ${(smallSize / 1e3).toFixed(0)} kB`);
  for (const key of VIEWS) line(`${key} drawn:`, large.draws[key], small.draws[key]);
  for (const key of Object.keys(TYPED)) {
    line(`${key} search keystroke:`, large.keystrokes[key].time, small.keystrokes[key].time, `   "${TYPED[key]}": ${large.keystrokes[key].count}`);
  }
  line('payments keystroke after a save:', large.changed, small.changed);
  line('payments keystroke, no text made yet:', large.fresh, small.fresh);
} finally {
  await app.close();
}
