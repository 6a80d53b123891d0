// The first load on a mid-range phone: Lighthouse's mobile profile (simulated slow 4G and a 4x
// slower processor) on the page the account server serves, as `make run` serves it (the optimised
// build, with its compressed copies). Next to it, in the same run, the same page with every script
// blocked: what its HTML, styles and pictures cost alone, the floor no script can go under.
// Goals: performance score at least 0.95, total blocking time under 200 ms, at most 100 KB
// transferred for the login page.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { CHROMIUM_ARGS, newProfile, removeProfile } from '../tests/web/lib/chromium.mjs';
import { startAccountServer } from '../tests/server/account-server.mjs';
import { checkBuilt } from './lib/built-app.mjs';

// BENCH_QUICK=1 (make test): one run of each, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const RUNS = QUICK ? 1 : 3;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function audit(port, url, blockedUrlPatterns = []) {
  const { lhr } = await lighthouse(url, { port, logLevel: 'error', onlyCategories: ['performance'], blockedUrlPatterns });
  if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.message}`);
  const number = (id) => lhr.audits[id].numericValue;
  return {
    score: lhr.categories.performance.score,
    blocking: number('total-blocking-time'),
    paint: number('largest-contentful-paint'),
    work: number('mainthread-work-breakdown'),
    bytes: number('total-byte-weight')
  };
}

async function measure(port, url, blockedUrlPatterns) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await audit(port, url, blockedUrlPatterns));
  return Object.fromEntries(Object.keys(runs[0]).map((key) => [key, median(runs.map((run) => run[key]))]));
}

await checkBuilt();
const build = process.env.BENCH_BUILD || 'build/release';
await promisify(execFile)('cmake', ['--build', build, '--target', 'tovra-account-server']);
const server = await startAccountServer({ exe: join(build, 'server/tovra-account-server'), productionCost: true });
const profile = await newProfile();
const chrome = await chromeLauncher.launch({
  chromePath: '/usr/bin/chromium',
  userDataDir: profile,
  chromeFlags: CHROMIUM_ARGS.map((flag) => (flag === '--headless' ? '--headless=new' : flag))
});
let ours;
let bare;
try {
  const url = server.url + '/';
  ours = await measure(chrome.port, url);
  bare = await measure(chrome.port, url, ['*.js']);
} finally {
  await chrome.kill();
  await server.close();
  await removeProfile(profile);
}

const row = (name, figures) => console.log(`${name.padEnd(22)} ${figures.score.toFixed(2).padStart(5)}  ${figures.blocking.toFixed(0).padStart(6)} ms  ${figures.paint.toFixed(0).padStart(6)} ms  ${figures.work.toFixed(0).padStart(6)} ms  ${(figures.bytes / 1024).toFixed(1).padStart(7)} KiB`);
console.log(`Lighthouse, mobile profile, median of ${RUNS}: score, total blocking time, largest contentful paint, main-thread work, bytes transferred`);
row('the login page', ours);
row('the same, no script', bare);
console.log(`score ${ours.score.toFixed(2)}  (goal at least 0.95: ${ours.score >= 0.95 ? 'met' : 'NOT met'})`);
console.log(`total blocking time ${ours.blocking.toFixed(0)} ms, ${(ours.blocking - bare.blocking).toFixed(0)} ms over the page without script  (goal under 200 ms: ${ours.blocking < 200 ? 'met' : 'NOT met'})`);
console.log(`transferred ${(ours.bytes / 1000).toFixed(1)} KB, ${(ours.bytes / bare.bytes).toFixed(2)}x the page without script  (goal at most 100 KB: ${ours.bytes <= 100000 ? 'met' : 'NOT met'})`);
