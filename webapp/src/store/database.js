// The document on the device: IndexedDB first, a localStorage copy when IndexedDB cannot be used.
import { readKey, writeKey } from './local-keys.js';

const DBNAME = 'tovra_house_rent_local_db_v1';
const STORE = 'app';
const DOCKEY = 'db';
const FALLBACKKEY = DBNAME + '_fallback';

// One connection for the page's lifetime; a failed open is forgotten so the next call retries.
let connection = null;
function openDB() {
  if (!connection) {
    connection = new Promise((resolve, reject) => {
      const request = indexedDB.open(DBNAME, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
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

function readStored() {
  return openDB().then((conn) => new Promise((resolve, reject) => {
    const request = conn.transaction(STORE, 'readonly').objectStore(STORE).get(DOCKEY);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  }));
}

function readFallback() {
  try {
    const doc = JSON.parse(readKey(FALLBACKKEY));
    return doc && typeof doc === 'object' ? doc : undefined;
  } catch (e) {
    return undefined;
  }
}

export async function loadDB() {
  try {
    const stored = await readStored();
    // Saves that missed IndexedDB left the only copy in the fallback; it beats seeding over it.
    return stored === undefined ? readFallback() : stored;
  } catch (e) {
    return readFallback();
  }
}

// Strict durability: the save is reported done only once the document is on disk.
function writeStored(doc) {
  return openDB().then((conn) => new Promise((resolve, reject) => {
    const tx = conn.transaction(STORE, 'readwrite', { durability: 'strict' });
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error);
    tx.objectStore(STORE).put(doc, DOCKEY);
  }));
}

// True once the document is kept in one of the two places.
export async function storeDocument(doc) {
  try {
    await writeStored(doc);
    return true;
  } catch (e) {
    return writeKey(FALLBACKKEY, JSON.stringify(doc));
  }
}
