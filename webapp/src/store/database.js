/*
 * The data on the device: IndexedDB first, a localStorage copy of the document when IndexedDB
 * cannot be opened at start-up. The store "app" holds the document ("db"), its revision ("rev": how
 * many saves it has seen, so that a window can tell that another one saved since it read), the
 * records' clocks ("meta", logic/apply-ops.js) and the copy kept by the last restore ("safety");
 * the store "images" holds one record per picture: the head of its data URL and its bytes as a Blob;
 * the store "ops" holds every operation (logic/operations.js) by its stamp, with an index by record
 * for the history. Version 4 adds what sync keeps on this device: the store "sync" (this device's
 * place in sync with the data key, and what the sync engine stores, by name) and the store
 * "syncOutgoing" (the changes saved here that the engine has still to take, one group per action,
 * written in the same transaction as the change once sync is on) and "syncEnvelopes" (this device's
 * sealed envelopes by their sequence number, kept for good). Every store and record of
 * version 3 stays as it was.
 *
 * A window of an older version can still be open when a newer one upgrades the database. Versions
 * before the operations then save into the localStorage copy; the upgrade keeps the document as it
 * stood ("upgradeBase"), so that what such a window writes later is read as changes against it and
 * merged at the next start. A window of this version stops saving instead (`onNewerVersion`), and
 * leaves its unsaved operations in localStorage for the newer one to merge.
 */
import { keysStartingWith, readKey, removeKey, writeKey } from './local-keys.js';

const DBNAME = 'tovra_house_rent_local_db_v1';
const VERSION = 4;
const APP = 'app';
const IMAGES = 'images';
const OPS = 'ops';
const SYNC = 'sync';
const OUTGOING = 'syncOutgoing';
const ENVELOPES = 'syncEnvelopes';
// This device's place in sync, in the store "sync": present once sync is on here.
const SYNC_DEVICE = 'device';
const BY_RECORD = 'record';
const FALLBACKKEY = DBNAME + '_fallback';
// Set when a document put in place (a restore, the first start's choice) went to the localStorage
// copy because the database refused it: that copy then stands for the stored one at the next start.
const FALLBACK_WHOLE_KEY = DBNAME + '_fallback_whole';
// Operations a window of this version could not write, one entry per window: merged into the
// stored document at the next start.
const UNSAVED_OPS_PREFIX = DBNAME + '_unsaved_ops:';

let newerVersionOpen = false;
const newerVersionListeners = [];

// `listener(kind)`: 'newer' once a newer version took the database, 'blocked' while an older
// window keeps it from upgrading.
export function onNewerVersion(listener) {
  newerVersionListeners.push(listener);
}

function tellNewerVersion(kind) {
  if (kind === 'newer') newerVersionOpen = true;
  for (const listener of newerVersionListeners) listener(kind);
}

export function isNewerVersionOpen() {
  return newerVersionOpen;
}

// The document as the upgrade found it, and the localStorage copy of that moment: what an older
// window's later copy is compared against.
function keepUpgradeBase(transaction, oldVersion) {
  if (oldVersion < 1 || oldVersion >= 3) return;
  const app = transaction.objectStore(APP);
  const current = app.get('db');
  current.onsuccess = () => {
    if (current.result === undefined) return;
    app.put({ doc: current.result, fallbackText: readKey(FALLBACKKEY) }, 'upgradeBase');
  };
}

// One connection for the page's lifetime; a failed open is forgotten so the next call retries.
let connection = null;
function openDB() {
  if (!connection) {
    connection = new Promise((resolve, reject) => {
      const request = indexedDB.open(DBNAME, VERSION);
      // A database of the first version has "app" already; pictures were inline then.
      request.onupgradeneeded = (event) => {
        const db = request.result;
        if (!db.objectStoreNames.contains(APP)) db.createObjectStore(APP);
        if (!db.objectStoreNames.contains(IMAGES)) db.createObjectStore(IMAGES);
        if (!db.objectStoreNames.contains(OPS)) db.createObjectStore(OPS).createIndex(BY_RECORD, ['collection', 'id']);
        if (!db.objectStoreNames.contains(SYNC)) db.createObjectStore(SYNC);
        if (!db.objectStoreNames.contains(OUTGOING)) db.createObjectStore(OUTGOING, { autoIncrement: true });
        if (!db.objectStoreNames.contains(ENVELOPES)) db.createObjectStore(ENVELOPES);
        keepUpgradeBase(request.transaction, event.oldVersion);
      };
      request.onblocked = () => tellNewerVersion('blocked');
      request.onsuccess = () => {
        const opened = request.result;
        opened.onclose = () => { connection = null; };
        // Let the newer version upgrade; this window saves no more.
        opened.onversionchange = () => {
          opened.close();
          connection = Promise.reject(new Error('a newer version is open'));
          connection.catch(() => {});
          tellNewerVersion('newer');
        };
        resolve(opened);
      };
      request.onerror = () => {
        if (request.error && request.error.name === 'VersionError') tellNewerVersion('newer');
        reject(request.error);
      };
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

// The localStorage copy holds a document put in place that the database refused.
export function markFallbackWhole() {
  writeKey(FALLBACK_WHOLE_KEY, '1');
}

export function forgetFallbackWhole() {
  removeKey(FALLBACK_WHOLE_KEY);
}

// { ops, keys }: what every window of this version left unsaved, and where.
export function readUnsavedOperations() {
  const keys = keysStartingWith(UNSAVED_OPS_PREFIX);
  const ops = [];
  for (const key of keys) {
    try {
      const kept = JSON.parse(readKey(key));
      if (Array.isArray(kept)) ops.push(...kept);
    } catch (e) { /* a damaged entry holds nothing usable */ }
  }
  return { ops, keys };
}

// `ops` are every operation the window has not saved: they replace what it kept before.
export function keepUnsavedOperations(window, ops) {
  return writeKey(UNSAVED_OPS_PREFIX + window, JSON.stringify(ops));
}

export function forgetUnsavedOperations(windows) {
  for (const window of windows) removeKey(window.startsWith(UNSAVED_OPS_PREFIX) ? window : UNSAVED_OPS_PREFIX + window);
}

/*
 * What is stored: { doc, rev, meta, images: Map key → record, safety, fromFallback, olderWindow }.
 * Saves that missed IndexedDB left the only copy in the fallback; it beats seeding over it.
 * `olderWindow` is { base, doc } when a window of an older version wrote the localStorage copy
 * after the upgrade: its changes are those of `doc` against `base`.
 */
export async function readStored() {
  try {
    const conn = await openDB();
    const tx = conn.transaction([APP, IMAGES], 'readonly');
    const app = tx.objectStore(APP);
    const images = tx.objectStore(IMAGES);
    const [doc, rev, meta, safety, upgradeBase, keys, records] = await Promise.all([
      done(app.get('db')), done(app.get('rev')), done(app.get('meta')), done(app.get('safety')), done(app.get('upgradeBase')),
      done(images.getAllKeys()), done(images.getAll())
    ]);
    const stored = new Map(keys.map((key, i) => [key, records[i]]));
    if (doc === undefined) return { doc: readFallback(), rev: rev || 0, meta: undefined, images: stored, safety, fromFallback: true };
    const fallbackText = readKey(FALLBACKKEY);
    const whole = readKey(FALLBACK_WHOLE_KEY) !== null ? readFallback() : undefined;
    if (whole) return { doc: whole, rev: rev || 0, meta: undefined, images: stored, safety, fromFallback: true, fallbackWhole: true };
    const olderWindow = upgradeBase && fallbackText !== null && fallbackText !== upgradeBase.fallbackText
      ? { base: upgradeBase.doc, doc: readFallback(), fallbackText } : null;
    return { doc, rev: rev || 0, meta, images: stored, safety, fromFallback: false, olderWindow };
  } catch (e) {
    if (newerVersionOpen) return { doc: undefined, rev: 0, meta: undefined, images: new Map(), safety: undefined, fromFallback: false, newer: true };
    return { doc: readFallback(), rev: 0, meta: undefined, images: new Map(), safety: undefined, fromFallback: true, unopened: true };
  }
}

// The older window's copy was merged: its next one is compared against what it held.
export async function markOlderWindowMerged({ doc, fallbackText }) {
  const conn = await openDB();
  const tx = conn.transaction(APP, 'readwrite');
  tx.objectStore(APP).put({ doc, fallbackText }, 'upgradeBase');
  await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
}

// Deletes the operations stamped before the time `before` (ms) that `drop(op)` says are folded away;
// resolves how many went. Only the old part of the log is read: the stamps sort by their time.
export async function dropOldOperations(before, drop) {
  const conn = await openDB();
  return new Promise((resolve, reject) => {
    const tx = conn.transaction(OPS, 'readwrite');
    let dropped = 0;
    const walk = tx.objectStore(OPS).openCursor(IDBKeyRange.upperBound(String(Math.max(0, before)).padStart(15, '0'), true));
    walk.onsuccess = () => {
      const cursor = walk.result;
      if (!cursor) return;
      if (drop(cursor.value)) {
        cursor.delete();
        dropped += 1;
      }
      cursor.continue();
    };
    tx.oncomplete = () => resolve(dropped);
    tx.onerror = () => reject(tx.error);
  });
}

// The operations on one record, in stamp order.
export async function readRecordOperations(collection, id) {
  const conn = await openDB();
  const index = conn.transaction(OPS, 'readonly').objectStore(OPS).index(BY_RECORD);
  const ops = await done(index.getAll([collection, id]));
  return ops.sort((a, b) => (a.stamp < b.stamp ? -1 : a.stamp > b.stamp ? 1 : 0));
}

// The stored revision alone: cheap enough to ask whenever another window says it saved.
export async function readRevision() {
  const conn = await openDB();
  return (await done(conn.transaction(APP, 'readonly').objectStore(APP).get('rev'))) || 0;
}

/*
 * One transaction, so that it all happens or none of it does: if the stored revision is still
 * `baseRev`, write the document, add and remove pictures, keep or drop the safety copy, and count
 * one more revision, with the records' clocks and the operations that made the change. Resolves
 * "stored", or "conflict" when another window saved first (nothing is written then). Strict
 * durability: reported done only once it is on disk.
 */
export async function writeStored({ doc, meta, ops = [], groups = [], baseRev, addImages, removeImages, safety }) {
  const conn = await openDB();
  return new Promise((resolve, reject) => {
    const tx = conn.transaction([APP, IMAGES, OPS, SYNC, OUTGOING], 'readwrite', { durability: 'strict' });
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
      const log = tx.objectStore(OPS);
      for (const op of ops) log.put(op, op.stamp);
      app.put(doc, 'db');
      if (meta !== undefined) app.put(meta, 'meta');
      app.put(current + 1, 'rev');
      if (groups.length) queueForSync(tx, groups);
    };
  });
}

// The groups of a save wait for the sync engine, in the save's own transaction, once sync is on
// here: a change is never stored without them, nor they without it.
function queueForSync(tx, groups) {
  const place = tx.objectStore(SYNC).get(SYNC_DEVICE);
  place.onsuccess = () => {
    if (!place.result || place.result.removed) return;
    const outgoing = tx.objectStore(OUTGOING);
    for (const group of groups) outgoing.add(group);
  };
}

// This device's place in sync ({ account, device, series, dataKey, ... }), or undefined.
export async function readSyncPlace() {
  const conn = await openDB();
  return done(conn.transaction(SYNC, 'readonly').objectStore(SYNC).get(SYNC_DEVICE));
}

/*
 * Sync starts here: keeps this device's place and, in the same transaction, queues `firstGroups(doc)`
 * (the stored document's records as groups), so that every change stored before is in them and
 * every change stored after is queued on its own.
 */
export async function startSyncPlace(place, firstGroups) {
  const conn = await openDB();
  return new Promise((resolve, reject) => {
    const tx = conn.transaction([APP, SYNC, OUTGOING], 'readwrite', { durability: 'strict' });
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error);
    const stored = tx.objectStore(APP).get('db');
    stored.onsuccess = () => {
      tx.objectStore(SYNC).put(place, SYNC_DEVICE);
      for (const group of stored.result ? firstGroups(stored.result) : []) tx.objectStore(OUTGOING).add(group);
    };
  });
}

export async function writeSyncPlace(place) {
  const conn = await openDB();
  const tx = conn.transaction(SYNC, 'readwrite', { durability: 'strict' });
  tx.objectStore(SYNC).put(place, SYNC_DEVICE);
  await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
}

// The queued groups, oldest first, as [key, group] pairs.
export async function readOutgoing(limit = 200) {
  const conn = await openDB();
  const store = conn.transaction(OUTGOING, 'readonly').objectStore(OUTGOING);
  const [keys, values] = await Promise.all([done(store.getAllKeys(null, limit)), done(store.getAll(null, limit))]);
  return keys.map((key, i) => [key, values[i]]);
}

export async function dropOutgoing(keys) {
  const conn = await openDB();
  const tx = conn.transaction(OUTGOING, 'readwrite', { durability: 'strict' });
  for (const key of keys) tx.objectStore(OUTGOING).delete(key);
  await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
}

// What the sync engine keeps, by name (store "sync"); the device's place has a name of its own.
export async function readSyncValue(name) {
  const conn = await openDB();
  return done(conn.transaction(SYNC, 'readonly').objectStore(SYNC).get('engine:' + name));
}

export async function writeSyncValues(entries) {
  const conn = await openDB();
  const tx = conn.transaction(SYNC, 'readwrite', { durability: 'strict' });
  for (const [name, value] of entries) {
    if (value === undefined) tx.objectStore(SYNC).delete('engine:' + name);
    else tx.objectStore(SYNC).put(value, 'engine:' + name);
  }
  await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
}

// This device's sealed envelopes (the engine's), by sequence number.
export async function keepSyncEnvelope(envelope) {
  const conn = await openDB();
  const tx = conn.transaction(ENVELOPES, 'readwrite', { durability: 'strict' });
  tx.objectStore(ENVELOPES).put(envelope, envelope.seq);
  await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
}

export async function syncEnvelopesFrom(seq) {
  const conn = await openDB();
  return done(conn.transaction(ENVELOPES, 'readonly').objectStore(ENVELOPES).getAll(IDBKeyRange.lowerBound(seq)));
}

// One stored picture ({ head, blob }), or undefined.
export async function readPicture(key) {
  const conn = await openDB();
  return done(conn.transaction(IMAGES, 'readonly').objectStore(IMAGES).get(key));
}

// A picture fetched from the synced copy goes to the picture store beside the others.
export async function storePicture(key, record) {
  const conn = await openDB();
  const tx = conn.transaction(IMAGES, 'readwrite');
  tx.objectStore(IMAGES).put(record, key);
  await new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
}
