// Logging in. On the large document: when the login form starts to work, next to when the page first
// shows it (first paint) and when start-up has loaded the data (where the form used to start working).
// And the offline password check at the kept iteration count next to an online login against the
// account server on loopback at its own Argon2id cost, both timed in the same page.
// Goals: the form works by the time it shows (1x the first paint or less); the offline check within
// 2x of the online login.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { CHROMIUM_ARGS, launch, newProfile, removeProfile } from '../tests/web/lib/chromium.mjs';
import { WEBAPP, openWithModules, waitForStart } from '../tests/web/lib/app.mjs';
import { startStaticServer } from '../tests/web/lib/server.mjs';
import { startAccountServer } from '../tests/server/account-server.mjs';
import { ITERATIONS } from '../webapp/src/logic/password-check.js';
import { checkBuilt } from './lib/built-app.mjs';
import { loadLargeDocument } from './lib/large-document.mjs';

// BENCH_QUICK=1 (make test): a couple of rounds, to show the benchmark still runs to its end.
const QUICK = Boolean(process.env.BENCH_QUICK);
const STARTS = QUICK ? 2 : 5;
const CHECKS = QUICK ? 2 : 7;
const ACCOUNT = { name: 'Rahima Khatun', phone: '01711223344', password: 'bari-bhara 5' };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// In the page, before its script: the moment the login form gets its handler and the moment the
// navigation is drawn, which start-up does once the document is loaded.
function watchStart() {
  const handler = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'onsubmit');
  Object.defineProperty(HTMLElement.prototype, 'onsubmit', {
    ...handler,
    set(value) {
      if (this.id === 'loginForm' && window.formAt === undefined) window.formAt = performance.now();
      handler.set.call(this, value);
    }
  });
  new MutationObserver((changes, observer) => {
    if (document.querySelectorAll('#nav .navbtn').length === 14) {
      window.loadedAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true });
}

async function startTimes() {
  await checkBuilt();
  const server = await startStaticServer(WEBAPP);
  const profile = await newProfile();
  const context = await launch(profile, { serviceWorkers: 'block' });
  try {
    await context.addInitScript(watchStart);
    const page = await context.newPage();
    await page.goto(server.url + 'index.html');
    await waitForStart(page);
    const size = await loadLargeDocument(page);
    const form = [];
    const shown = [];
    const loaded = [];
    for (let i = 0; i < STARTS; i++) {
      await page.reload();
      await waitForStart(page);
      await page.waitForFunction(() => window.loadedAt !== undefined);
      const times = await page.evaluate(() => [window.formAt, performance.getEntriesByName('first-contentful-paint')[0].startTime, window.loadedAt]);
      form.push(times[0]);
      shown.push(times[1]);
      loaded.push(times[2]);
    }
    return { form: median(form), shown: median(shown), loaded: median(loaded), size };
  } finally {
    await context.close();
    await server.close();
    await removeProfile(profile);
  }
}

// In the modules page: the online login through the account endpoint, making the verifier kept
// after it, and the offline check of the same password against that verifier.
async function checkTimesInPage([apiUrl, account, rounds]) {
  const { checkOffline, makeVerifier, withVerifier } = await import('./src/logic/password-check.js');
  const timed = async (work) => { const start = performance.now(); const result = await work(); return [performance.now() - start, result]; };
  const times = { online: [], making: [], offline: [] };
  let verifiers = {};
  for (let i = 0; i < rounds; i++) {
    const [online, answer] = await timed(async () => (await fetch(apiUrl, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ action: 'login', phone: account.phone, password: account.password, device_id: 'DEV-BENCH000' })
    })).json());
    if (!answer.ok) throw new Error('the online login was refused');
    const [making, verifier] = await timed(() => makeVerifier(account.phone, account.password, answer.user));
    verifiers = withVerifier(verifiers, verifier);
    const [offline, check] = await timed(() => checkOffline(verifiers, account.phone, account.password));
    if (!check.user) throw new Error('the offline check refused the right password');
    times.online.push(online);
    times.making.push(making);
    times.offline.push(offline);
  }
  return times;
}

// The account server as benchmarked elsewhere: the optimised build, at its default cost.
async function checkTimes() {
  const build = process.env.BENCH_BUILD || 'build/release';
  await promisify(execFile)('cmake', ['--build', build, '--target', 'tovra-account-server']);
  // The modules page's own files are handed over by the browser driver, with no address: Chromium
  // then takes the page for a public one and refuses its requests to loopback, where the server is.
  const app = await openWithModules({ session: false, options: { args: [...CHROMIUM_ARGS, '--disable-features=LocalNetworkAccessChecks'] } });
  // The server answers pages of its own site only: the page's address is the site's here.
  const server = await startAccountServer({
    exe: join(build, 'server/tovra-account-server'), productionCost: true, args: ['--public-url', new URL(app.page.url()).origin]
  });
  try {
    const registered = await (await fetch(server.url + '/api.php', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ action: 'register', ...ACCOUNT, device_id: 'DEV-BENCH000' })
    })).json();
    if (!registered.ok) throw new Error('registering the benchmark account failed');
    const times = await app.page.evaluate(checkTimesInPage, [server.url + '/api.php', ACCOUNT, CHECKS]);
    return { online: median(times.online), making: median(times.making), offline: median(times.offline) };
  } finally {
    await app.close();
    await server.close();
  }
}

const start = await startTimes();
const checks = await checkTimes();
const iterations = ITERATIONS.toLocaleString('en');

console.log(`large document: ${(start.size / 1e6).toFixed(1)} MB as JSON`);
console.log(`login form shown (first paint):       ${ms(start.shown)}`);
console.log(`login form working:                   ${ms(start.form)}`);
console.log(`data loaded, navigation drawn:        ${ms(start.loaded)}  (where the form used to start working; ${(start.form / start.loaded).toFixed(2)}x of it)`);
console.log(`form working / shown: ${(start.form / start.shown).toFixed(2)}x  (goal 1x or less: ${start.form <= start.shown ? 'met' : 'NOT met'})`);
console.log(`online login, loopback, server's Argon2id cost: ${ms(checks.online)}`);
console.log(`offline check, PBKDF2-SHA-256 x ${iterations}:     ${ms(checks.offline)}`);
console.log(`making the verifier after an online login:      ${ms(checks.making)}`);
console.log(`offline check / online login: ${(checks.offline / checks.online).toFixed(2)}x  (goal 2x or less: ${checks.offline / checks.online <= 2 ? 'met' : 'NOT met'})`);
