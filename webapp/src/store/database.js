/*
 * The data on the device: IndexedDB first, a localStorage copy of the document when IndexedDB
 * cannot be used. The store "app" holds the document ("db"), its revision ("rev": how many saves
 * it has seen, so that a window can tell that another one saved since it read) and the copy kept
 * by the last restore ("safety"); the store "images" holds one record per picture: the head of its
 * data URL and its bytes as a Blob.
 */
import { readKey, writeKey } from './local-keys.js';

const DBNAME = 'tovra_house_rent_local_db_v1';
const VERSION = 2;
const APP = 'app';
const IMAGES = 'images';
const FALLBACKKEY = DBNAME + '_fallback';

// One connection for the page's lifetime; a failed open is forgotten so the next call retries.
let connection = null;
function openDB() {
  if (!connection) {
    connection = new Promise((resolve, reject) => {
      const request = indexedDB.open(DBNAME, VERSION);
      // A database of the first version has "app" already; pictures were inline then.
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(APP)) db.createObjectStore(APP);
        if (!db.objectStoreNames.contains(IMAGES)) db.createObjectStore(IMAGES);
      };
      request.onsuccess = () => {
        const opened = request.result;
        opened.onclose = () => { connection = null; };
        opened.onversionchange = () => { opened.close(); connection = null; };
        resolve(opened);
      };
      request.onerror = () => reject(request.error);
    });
    connection.catch(() => { connection = null; });
  }
  return connection;
}

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});

function readFallback() {
  try {
    const doc = JSON.parse(readKey(FALLBACKKEY));
    return doc && typeof doc === 'object' ? doc : undefined;
  } catch (e) {
    return undefined;
  }
}

export function writeFallback(doc) {
  return writeKey(FALLBACKKEY, JSON.stringify(doc));
}

/*
 * What is stored: { doc, rev, images: Map key → record, safety, fromFallback }. Saves that missed
 * IndexedDB left the only copy in the fallback; it beats seeding over it.
 */
export async function readStored() {
  try {
    const conn = await openDB();
    const tx = conn.transaction([APP, IMAGES], 'readonly');
    const app = tx.objectStore(APP);
    const images = tx.objectStore(IMAGES);
    const [doc, rev, safety, keys, records] = await Promise.all([
      done(app.get('db')), done(app.get('rev')), done(app.get('safety')), done(images.getAllKeys()), done(images.getAll())
    ]);
    const stored = new Map(keys.map((key, i) => [key, records[i]]));
    if (doc === undefined) return { doc: readFallback(), rev: rev || 0, images: stored, safety, fromFallback: true };
    return { doc, rev: rev || 0, images: stored, safety, fromFallback: false };
  } catch (e) {
    return { doc: readFallback(), rev: 0, images: new Map(), safety: undefined, fromFallback: true };
  }
}

// The stored revision alone: cheap enough to ask whenever another window says it saved.
export async function readRevision() {
  const conn = await openDB();
  return (await done(conn.transaction(APP, 'readonly').objectStore(APP).get('rev'))) || 0;
}

/*
 * One transaction, so that it all happens or none of it does: if the stored revision is still
 * `baseRev`, write the document, add and remove pictures, keep or drop the safety copy, and count
 * one more revision. Resolves "stored", or "conflict" when another window saved first (nothing is
 * written then). Strict durability: reported done only once it is on disk.
 */
export async function writeStored({ doc, baseRev, addImages, removeImages, safety }) {
  const conn = await openDB();
  return new Promise((resolve, reject) => {
    const tx = conn.transaction([APP, IMAGES], 'readwrite', { durability: 'strict' });
    let outcome = 'stored';
    tx.oncomplete = () => resolve(outcome);
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => (outcome === 'conflict' ? resolve(outcome) : reject(tx.error));
    const app = tx.objectStore(APP);
    const images = tx.objectStore(IMAGES);
    const revision = app.get('rev');
    revision.onsuccess = () => {
      const current = revision.result || 0;
      if (current !== baseRev) {
        outcome = 'conflict';
        tx.abort();
        return;
      }
      for (const [key, record] of addImages) images.put(record, key);
      for (const key of removeImages) images.delete(key);
      if (safety === null) app.delete('safety');
      else if (safety !== undefined) app.put(safety, 'safety');
      app.put(doc, 'db');
      app.put(current + 1, 'rev');
    };
  });
}
