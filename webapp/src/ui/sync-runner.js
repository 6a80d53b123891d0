/*
 * The page's host of the sync engine (logic/sync-replica.js). One window of the profile runs the
 * rounds (it holds a Web Lock for its lifetime; when it closes, the next window takes over): after
 * each saved change (its own or another window's), at start, when the network comes back and every
 * minute. Each round first hands the engine the groups that saves queued (store/database.js), then
 * syncs. Groups from other devices are applied and stored through ui/changes.js, so other windows
 * and the history see them. Every window shows the status the running window announces, and any
 * window fetches a picture it is to show but does not have.
 */
import { createReplica } from '../logic/sync-replica.js';
import { createSyncTransport } from '../store/sync-transport.js';
import { dropOutgoing, readOutgoing, readPicture, readSyncPlace, startSyncPlace } from '../store/database.js';
import { keepPicture, syncStorage } from '../store/sync-storage.js';
import { onMissingPicture, takeFetchedPicture } from '../store/pictures.js';
import { sessionAccount, sessionToken } from '../store/session.js';
import { currentDoc } from '../store/document.js';
import { currentMeta, onSavedForSync, takeSyncedCopy, takeSyncedGroups } from './changes.js';
import { drawPage } from './shell.js';
import { refreshDialog } from './dialog.js';

const CONFIG = window.TOVRA_CONFIG || {};
const LOCK = 'tovra_house_rent_sync_lock_v1';
const CHANNEL = 'tovra_house_rent_sync_status_v1';
const ROUND_EVERY_MS = 60 * 1000;

// The account endpoint may be written relative to the page, or be no address at all.
function accountEndpoint() {
  try {
    return new URL(CONFIG.apiUrl || '', location.href).href;
  } catch {
    return location.href;
  }
}

const http = createSyncTransport({ apiUrl: accountEndpoint(), session: () => sessionToken() });
// Which way the last blob chunk went, so that progress says uploading or downloading.
let direction = 'down';
export const transport = {
  request: (action, body) => http.request(action, body),
  putChunk: (blob, index, bytes) => { direction = 'up'; return http.putChunk(blob, index, bytes); },
  getChunk: (blob, index) => { direction = 'down'; return http.getChunk(blob, index); },
  getChunks: (names) => { direction = 'down'; return http.getChunks(names); }
};

let place = null;
let replica = null;
let holder = false;
let lockAsked = false;
let status = null;
let channel = null;
const statusListeners = [];

// { state, waiting, lastSynced, progress, ... } of the running window, or null while sync is off here.
export function syncStatus() {
  return status;
}

export function syncPlace() {
  return place;
}

// The receipt series of this device: '' off sync and on the first device, its letter on a device that joined.
export function receiptSeries() {
  return place && typeof place.series === 'string' ? place.series : '';
}

// `listener(status)` after every change of the status.
export function onSyncStatus(listener) {
  statusListeners.push(listener);
}

function setStatus(next) {
  status = next;
  for (const listener of statusListeners) listener(status);
}

function announce(message) {
  if (channel) channel.postMessage(message);
}

function listen() {
  if (channel || typeof BroadcastChannel !== 'function') return;
  channel = new BroadcastChannel(CHANNEL);
  channel.onmessage = ({ data }) => {
    if (!data || typeof data !== 'object') return;
    if (data.type === 'status' && !holder) setStatus(data.status);
    if (data.type === 'ask' && holder) announce({ type: 'status', status });
    if (data.type === 'round' && holder) syncNow();
    if (data.type === 'place') startSync();
  };
}

const applyGroups = async (list) => {
  if (!(await takeSyncedGroups(list.map((item) => item.group)))) throw new Error('synced changes not stored');
};

const applySnapshot = async (copy) => {
  if (!(await takeSyncedCopy(copy))) throw new Error('synced copy not stored');
};

function makeReplica() {
  return createReplica({
    account: place.account, device: place.device, dataKey: place.dataKey, transport, storage: syncStorage, applyGroups, applySnapshot, now: Date.now
  });
}

// The groups saves queued, handed to the engine oldest first; each leaves the queue once recorded.
async function handOver() {
  for (;;) {
    const queued = await readOutgoing(100);
    if (queued.length === 0) return;
    for (const [key, group] of queued) {
      await replica.record(group);
      await dropOutgoing([key]);
    }
  }
}

// The engine says when the account wants a new snapshot (none yet, or many envelopes since), so
// that a device joining later downloads one copy rather than every change.
async function snapshotIfDue() {
  if (!replica.status().snapshotDue || !currentDoc()) return;
  await sendSnapshot();
}

// The engine sends the pictures the document names before the snapshot that names them.
async function sendSnapshot() {
  direction = 'up';
  await replica.makeSnapshot(currentDoc(), currentMeta());
}

let running = null;
let again = false;

// One round now (in the running window; another window asks it to).
export function syncNow() {
  if (!place) return Promise.resolve(null);
  if (!holder) {
    announce({ type: 'round' });
    return Promise.resolve(status);
  }
  if (running) {
    again = true;
    return running;
  }
  running = (async () => {
    do {
      again = false;
      try {
        await handOver();
      } catch (e) { /* the queue stays; the next round hands it over */ }
      await replica.sync();
      await snapshotIfDue().catch(() => {});
    } while (again);
    retryWhenAsked(replica.status());
    return replica.status();
  })().finally(() => { running = null; });
  return running;
}

// A busy server says when to come back; the minute's round would be late or, while it stays busy, too early.
let retryTimer = 0;
function retryWhenAsked(current) {
  clearTimeout(retryTimer);
  if (current && Number.isFinite(current.retryAfter) && current.retryAfter > 0) retryTimer = setTimeout(syncNow, current.retryAfter);
}

// Runs the rounds while this window lives: the lock is let go only when the window closes.
function hold() {
  holder = true;
  replica.onStatus((next) => {
    const shown = { ...next, direction };
    setStatus(shown);
    announce({ type: 'status', status: shown });
  });
  setInterval(syncNow, ROUND_EVERY_MS);
  window.addEventListener('online', () => syncNow());
  syncNow();
  return new Promise(() => {});
}

// Pictures a drawing finds missing are fetched together, many to a request and a few requests at
// once: one request each would pass the server's queue for a network and be refused as busy.
const missingPictures = new Set();
let fetchingPictures = null;

function askForPicture(key) {
  missingPictures.add(key);
  fetchingPictures ??= Promise.resolve().then(fetchMissingPictures).finally(() => { fetchingPictures = null; });
}

async function fetchMissingPictures() {
  while (missingPictures.size) {
    const keys = [...missingPictures];
    missingPictures.clear();
    const absent = [];
    for (const key of keys) {
      const stored = await readPicture(key).catch(() => undefined);
      if (stored) takeFetchedPicture(key, stored);
      else absent.push(key);
    }
    if (absent.length && replica) {
      await replica.downloadPictures(absent, async (key, picture) => {
        if (!picture) return;
        await keepPicture(key, picture);
        redrawSoon();
      }).catch(() => {});
    }
    redrawSoon();
  }
}

// Pictures show as they come, with one drawing for those that came close together.
const REDRAW_AFTER_MS = 150;
let redrawTimer = null;

function redrawSoon() {
  redrawTimer ??= setTimeout(() => {
    redrawTimer = null;
    drawPage();
    refreshDialog();
  }, REDRAW_AFTER_MS);
}

/*
 * At start, after a login and once sync was turned on here or in another window: sync runs when
 * this device has a place in sync for the account logged in. Another account's place waits.
 */
let starting = Promise.resolve();

export function startSync() {
  starting = starting.then(startNow, startNow);
  return starting;
}

async function startNow() {
  listen();
  place = await readSyncPlace().catch(() => undefined) || null;
  if (!place || place.account !== sessionAccount()) {
    place = null;
    setStatus(null);
    return;
  }
  if (!replica) {
    replica = makeReplica();
    onMissingPicture(askForPicture);
  }
  if (lockAsked) {
    syncNow();
    return;
  }
  lockAsked = true;
  setStatus(sessionToken() ? { state: 'waiting', waiting: 0, lastSynced: null, progress: null } : { state: 'session', waiting: 0, lastSynced: null, progress: null });
  announce({ type: 'ask' });
  await takeLock();
}

// This window runs the rounds when no other window of the profile does; otherwise it waits for its turn.
function takeLock() {
  if (!navigator.locks || typeof navigator.locks.request !== 'function') {
    hold();
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
      resolve();
      if (lock) return hold();
      navigator.locks.request(LOCK, hold).catch(() => {});
      return null;
    }).catch(() => resolve());
  });
}

/*
 * Sync starts on this device: its place and its records' groups stored, then the first round. The
 * account's first device uploads its document as the first snapshot before that: it holds the data
 * from before sync, which no change carries.
 */
export async function beginSync(newPlace, firstGroups) {
  await startSyncPlace(newPlace, firstGroups);
  announce({ type: 'place' });
  await startSync();
  if (newPlace.first && holder && currentDoc()) await sendSnapshot();
  return syncNow();
}

onSavedForSync(() => syncNow());

export const syncRunnerWiring = {
  // A login may be of another account, or bring the session token sync needs.
  documentEvents: [['tovra-entered', () => { startSync(); }]]
};
