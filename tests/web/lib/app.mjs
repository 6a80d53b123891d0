// Opening the web application the two ways it is used: from its files (as installed) and from a
// loopback web server (as on the vendor's website), plus readers for what the page stored.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startStaticServer } from './server.mjs';
import { launch, newProfile, removeProfile } from './chromium.mjs';

export const WEBAPP = resolve(dirname(fileURLToPath(import.meta.url)), '../../../webapp');
// The packages the page's modules import, by the file of each that a browser loads as a module,
// and the packages whose files are imported by path, by their folder.
const LIBRARIES = {
  fflate: resolve(WEBAPP, '../node_modules/fflate/esm/browser.js'),
  'qrcode-generator': resolve(WEBAPP, '../node_modules/qrcode-generator/dist/qrcode.mjs'),
  '@scure/bip39': resolve(WEBAPP, '../node_modules/@scure/bip39/index.js')
};
const PACKAGE_FOLDERS = {
  '@scure/bip39/': resolve(WEBAPP, '../node_modules/@scure/bip39'),
  '@noble/hashes/': resolve(WEBAPP, '../node_modules/@noble/hashes')
};
export const FILE_URL = pathToFileURL(join(WEBAPP, 'index.html')).href;

export const DB_NAME = 'tovra_house_rent_local_db_v1';
export const KEYS = {
  fallback: 'tovra_house_rent_local_db_v1_fallback',
  auth: 'tovra_house_rent_auth_v1',
  device: 'tovra_house_rent_device_v1',
  offlineLogin: 'tovra_house_rent_offline_login_v1',
  lang: 'tovra_house_rent_lang_v1',
  theme: 'tovra_house_rent_theme_v1'
};

// Both ways of serving the page; `start` gives the page address and a function that stops it.
export const ORIGINS = [
  { name: 'file', start: async () => ({ url: FILE_URL, close: async () => {} }) },
  {
    name: 'http',
    start: async () => {
      const server = await startStaticServer(WEBAPP);
      return { url: server.url + 'index.html', close: server.close };
    }
  }
];

// Start-up has finished once the navigation is drawn: the steps after it run without waiting. A page
// without a kept session loads the application at the landlord's first touch, which this gives it
// until the application comes (the login page's modules may still be loading when the first is given).
// `timeout` in ms, for a start on a very large document.
export async function waitForStart(page, { timeout } = {}) {
  await page.waitForFunction(() => {
    if (document.querySelectorAll('#nav .navbtn').length === 14) return true;
    document.dispatchEvent(new PointerEvent('pointerdown'));
    return false;
  }, null, { timeout, polling: 100 });
}

export async function openApp(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await waitForStart(page);
  return page;
}

// A logged-in device without data asks how to begin: answers it ('sample' or 'empty') and waits until
// the application shows and the answer is stored (`read` gives what is stored, by default IndexedDB).
export async function chooseStart(page, which, read = storedDoc) {
  await page.click(which === 'sample' ? '#startSample' : '#startEmpty');
  await page.waitForSelector('#appShell:not(.hidden)');
  return waitForStored(page, () => true, read);
}

// A session left by an earlier login, so that start-up enters the shell; written only when none is
// stored, so a logout in the test still counts. It touches localStorage as each document starts, so
// a test of what localStorage keeps opens its page with `openLoggedIn` instead.
export async function keepSession(context) {
  await context.addInitScript(storeSession, KEYS.auth);
}

function storeSession(key) {
  if (localStorage.getItem(key) === null) {
    localStorage.setItem(key, JSON.stringify({ user: { name: 'test' }, deviceId: 'DEV-TEST0000', offline: false, last: new Date().toISOString() }));
  }
}

// The page of a device that has just logged in: the session is stored once the page has loaded, as
// the login form stores it, and the application loads at the first touch, as after a login. For a page from a file,
// Chromium now and then asks for the window's localStorage before it has taken the new document as
// committed; it then binds nothing and says nothing, and the window's localStorage is a copy no
// other window and no restart sees. An access as the document starts (keepSession's) meets that
// often; the page's own script comes later and has not been seen to.
export async function openLoggedIn(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.evaluate(storeSession, KEYS.auth);
  await waitForStart(page);
  return page;
}

// The stored document as a backup would hold it: pictures kept in their own store are put back
// inline as the data URLs they came from.
export function storedDoc(page) {
  return page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open(name);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      if (!conn.objectStoreNames.contains('app')) { conn.close(); resolve(undefined); return; }
      const stores = conn.objectStoreNames.contains('images') ? ['app', 'images'] : ['app'];
      const tx = conn.transaction(stores);
      const get = tx.objectStore('app').get('db');
      const pictures = new Map();
      if (stores.length === 2) {
        const cursor = tx.objectStore('images').openCursor();
        cursor.onsuccess = () => {
          if (!cursor.result) return;
          pictures.set(cursor.result.key, cursor.result.value);
          cursor.result.continue();
        };
      }
      tx.oncomplete = async () => {
        conn.close();
        const doc = get.result;
        for (const tenant of (doc && Array.isArray(doc.tenants) ? doc.tenants : [])) {
          for (const field of ['photo', 'idFront', 'idBack', 'extra1', 'extra2', 'signature']) {
            const value = tenant && tenant[field];
            if (typeof value !== 'string' || !value.startsWith('stored-image:')) continue;
            const record = pictures.get(value.slice('stored-image:'.length));
            if (!record) continue;
            const bytes = new Uint8Array(await record.blob.arrayBuffer());
            let binary = '';
            for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
            tenant[field] = record.head + btoa(binary);
          }
        }
        resolve(doc);
      };
      tx.onerror = () => reject(tx.error);
    };
  }), DB_NAME);
}

// The operations every window left in localStorage because the database would not take them.
export function unsavedOperations(page) {
  return page.evaluate(() => Object.keys(localStorage)
    .filter((key) => key.startsWith('tovra_house_rent_local_db_v1_unsaved_ops:'))
    .flatMap((key) => JSON.parse(localStorage.getItem(key))));
}

// How many saves the stored document has seen: a save that changes nothing still counts one.
export function storedRevision(page) {
  return page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open(name);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      if (!conn.objectStoreNames.contains('app')) { conn.close(); resolve(0); return; }
      const get = conn.transaction('app').objectStore('app').get('rev');
      get.onsuccess = () => { conn.close(); resolve(get.result || 0); };
      get.onerror = () => reject(get.error);
    };
  }), DB_NAME);
}

// The stored document as it is, pictures by reference, and the keys of the stored pictures.
export function storedLayout(page) {
  return page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open(name);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      const tx = conn.transaction(['app', 'images']);
      const get = tx.objectStore('app').get('db');
      const keys = tx.objectStore('images').getAllKeys();
      const safety = tx.objectStore('app').get('safety');
      tx.oncomplete = () => { conn.close(); resolve({ doc: get.result, pictures: keys.result, safety: safety.result }); };
      tx.onerror = () => reject(tx.error);
    };
  }), DB_NAME);
}

export function storedKey(page, key) {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

export async function navCounters(page) {
  return page.$$eval('#nav .navbtn', (buttons) => Object.fromEntries(
    buttons.map((b) => [b.dataset.view, b.querySelector('em') ? b.querySelector('em').textContent : null])));
}

// Deletes through the generic delete: puts a button made like the views make theirs on the page,
// lets a drawing bind it, presses it and answers the question.
export async function deleteThroughButton(page, collection, id, { confirm = true } = {}) {
  await page.evaluate(([c, i]) => {
    document.body.insertAdjacentHTML('beforeend',
      `<button class="danger mini" id="testDelete" data-deltype="${c}" data-delid="${i}">x</button>`);
  }, [collection, id]);
  await page.click('#nav .navbtn.active');
  let question = null;
  page.once('dialog', (dialog) => {
    question = { type: dialog.type(), message: dialog.message() };
    return confirm ? dialog.accept() : dialog.dismiss();
  });
  await page.click('#testDelete');
  await page.evaluate(() => document.getElementById('testDelete').remove());
  return question;
}

// Polls the stored document until `check` accepts it (for up to 15 s, for a loaded machine); gives
// the last one read either way.
export async function waitForStored(page, check, read = storedDoc) {
  let doc;
  for (let i = 0; i < 300; i++) {
    doc = await read(page);
    if (doc && check(doc)) return doc;
    await new Promise((r) => setTimeout(r, 50));
  }
  return doc;
}

export async function fallbackDoc(page) {
  const text = await storedKey(page, KEYS.fallback);
  return text === null ? undefined : JSON.parse(text);
}

// The page served from the loopback server with its source modules loaded in place of the built
// script (a page from a website may load modules; one from a file may not). Code the test runs in the
// page then imports the very module instances the page runs, for instance
// `await import('./src/store/document.js')`. The service worker is blocked so that it cannot serve
// the built script from its cache. A logged-in page on its fresh profile starts on the sample. `close`
// undoes all of it.
export async function openWithModules({ session = true, beforeStart = async () => {}, options = {} } = {}) {
  const server = await startStaticServer(WEBAPP);
  const profile = await newProfile();
  const context = await launch(profile, { serviceWorkers: 'block', ...options });
  // Only the built scripts at the top are replaced: src/login.js is itself one of the modules.
  for (const [script, module] of [['login.js', 'login.js'], ['app.js', 'main.js']]) {
    await context.route((url) => url.pathname === `/${script}`, (route) => route.fulfill({
      contentType: 'text/javascript; charset=utf-8',
      body: `import('./src/${module}');`
    }));
  }
  // The modules name their libraries as packages, which esbuild finds when it bundles; here an
  // import map leads the browser to each package's own module.
  const libraries = Object.keys(LIBRARIES);
  const folders = Object.keys(PACKAGE_FOLDERS);
  const imports = Object.fromEntries([
    ...libraries.map((name, i) => [name, `/_libraries/${i}.js`]),
    ...folders.map((name, i) => [name, `/_packages/${i}/`])
  ]);
  await context.route('**/index.html', async (route) => {
    const response = await route.fetch();
    const body = (await response.text()).replace('<head>', `<head><script type="importmap">${JSON.stringify({ imports })}</script>`);
    await route.fulfill({ response, body });
  });
  await context.route('**/_libraries/*.js', (route) => route.fulfill({
    contentType: 'text/javascript; charset=utf-8',
    path: LIBRARIES[libraries[Number(route.request().url().split('/').pop().replace(/\.js$/, ''))]]
  }));
  await context.route('**/_packages/**', (route) => {
    const [, index, rest] = /\/_packages\/(\d+)\/(.*)$/.exec(new URL(route.request().url()).pathname);
    return route.fulfill({ contentType: 'text/javascript; charset=utf-8', path: join(PACKAGE_FOLDERS[folders[Number(index)]], rest) });
  });
  if (session) await keepSession(context);
  const page = await context.newPage();
  await beforeStart(page);
  await page.goto(server.url + 'index.html');
  await waitForStart(page);
  if (session) await chooseStart(page, 'sample');
  return {
    page,
    context,
    close: async () => { await context.close(); await server.close(); await removeProfile(profile); }
  };
}

// Closes the open form that holds changes by `close` (its Cancel unless given): the page asks
// whether to drop them and the test answers (yes unless `discard` is false). Gives the question, or
// null when none was asked.
export async function closeChangedForm(page, { close = () => page.click('#cancelModal'), discard = true } = {}) {
  let question = null;
  const answer = (dialog) => {
    question = { type: dialog.type(), message: dialog.message() };
    return discard ? dialog.accept() : dialog.dismiss();
  };
  page.on('dialog', answer);
  try {
    await close();
  } finally {
    page.off('dialog', answer);
  }
  return question;
}
