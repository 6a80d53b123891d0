// A page of the installed application (from its files, logged in) started on a document of the
// test's choosing: the document is stored first, then the page starts again and loads it.
import { launch, newProfile, removeProfile } from './chromium.mjs';
import { FILE_URL, chooseStart, keepSession, openApp, waitForStart } from './app.mjs';

export function writeDoc(page, doc) {
  return page.evaluate((value) => new Promise((resolve, reject) => {
    const open = indexedDB.open('tovra_house_rent_local_db_v1');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('app', 'readwrite');
      tx.objectStore('app').put(value, 'db');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), doc);
}

// `change` gets the stored sample (the first start's answer) and returns the document to start on
// (the sample when not given).
// Page errors are collected in `errors`.
export async function openOnDocument(change = (seed) => seed, options = {}) {
  const profile = await newProfile();
  const context = await launch(profile, options);
  await keepSession(context);
  const page = await openApp(context, FILE_URL);
  const seed = await startOnDocument(page, change);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return {
    page,
    context,
    seed,
    errors,
    close: async () => { await context.close(); await removeProfile(profile); }
  };
}

// A started page of a logged-in device without data: stores the document `change` makes of the
// sample, starts again on it and gives the sample.
export async function startOnDocument(page, change) {
  const seed = await chooseStart(page, 'sample');
  await writeDoc(page, change(structuredClone(seed)));
  await page.reload();
  await waitForStart(page);
  return seed;
}

// Every alert, confirmation and prompt the page shows, answered with OK.
export function collectDialogs(page) {
  const messages = [];
  page.on('dialog', (dialog) => { messages.push(dialog.message()); dialog.accept(); });
  return messages;
}
