/*
 * One device's side of encrypted sync: it seals the changes made here into envelopes and pushes
 * them, pulls the other devices' envelopes in the server's order and hands their groups to the
 * host, and carries pictures and snapshots as encrypted blobs. No page, no network of its own:
 * the host gives the transport, the storage and the two functions that change its document.
 *
 *   const replica = createReplica({ account, device, dataKey, transport, storage, applyGroups, applySnapshot, now });
 *   await replica.record(group)      after a user action: { ops, members } (logic/sync-members.js),
 *                                    already applied to the host's document; queued for the server
 *   await replica.sync()             one round (status, pull, pictures, push); never throws; gives the status
 *   replica.status()                 { state, waiting, lastSynced, progress, used, quota, problem, snapshotDue }
 *   replica.onStatus(listener)       listener(status) on every change; gives a function that stops it
 *   await replica.makeSnapshot(doc, meta)   uploads the document as the account's latest snapshot;
 *                                    the host calls it after a round whose status says `snapshotDue`
 *                                    (the account has none yet, or SNAPSHOT_EVERY envelopes came since).
 *                                    The first device makes the first one right after `enable`: it
 *                                    carries the data that device had before sync, which no envelope holds.
 *   await replica.uploadBlob(blob, bytes) / downloadBlob(blob)
 *
 * state: 'synced' (nothing waits), 'waiting' (changes or pictures still to go, a gap or a refusal
 * in `problem`: a server code or 'damaged'), 'offline' (no answer), 'full' (quota: `used`,
 * `quota`), 'session' (log in again, then sync), 'removed' (this device was removed; for good).
 * `waiting` counts this device's groups the server has not acknowledged; `progress` is
 * { done, total } chunks while a blob travels, else null.
 *
 * Host callbacks (async):
 *   applyGroups(list)        list of { device, seq, stamp, group }, in order: apply each group to the
 *                            document and store it (logic/sync-members.js applyGroup does the merge)
 *   applySnapshot({ doc, meta })   put a snapshot's document in place of the host's (a fresh device);
 *                            the engine then hands the host's own unacknowledged groups to applyGroups
 *                            again, so a device that joined with records of its own keeps them.
 *
 * Transport (logic has no network; store/sync-transport.js is the real one):
 *   request(action, body)    the server's JSON reply ({ ok: true, ... } or { ok: false, code, ... });
 *                            throws when there is no answer (offline)
 *   putChunk(blob, index, bytes) -> JSON reply;  getChunk(blob, index) -> Uint8Array, or null when missing
 *
 * Storage (async, kept across restarts; logic/sync-memory-storage.js is the one for node):
 *   loadState()              the state last saved, or null for a device that never synced
 *   saveState(state)         keeps a copy of the plain-data state (names below)
 *   keepEnvelope(envelope)   keeps one of this device's sealed envelopes { seq, stamp, v, data,
 *                            pictures } for good (they are pushed again when the server went back to
 *                            an older copy of its database)
 *   envelopesFrom(seq)       this device's kept envelopes with seq >= `seq`, in seq order
 *   readPicture(key)         { head, bytes } of a picture (logic/stored-images.js keys), or null
 *   writePicture(key, picture)   stores a picture that came from another device
 * The state: { seq (the last seq given here), acked (the last the server acknowledged), cursor:
 * { position, chain }, applied: { device: last seq applied }, lastSynced, sentPictures: [keys],
 * wantedPictures: [keys], removed, started (pulled or made a snapshot once: no snapshot is taken then) }.
 */
import { referencedKey } from './stored-images.js';
import { createOperation } from './operations.js';
import { COLLECTIONS } from './backup-check.js';
import { hasOwn, isPlainRecord } from './values.js';
import { randomBytes } from './sync-keys.js';
import {
  CHUNK_BYTES, cutIntoChunks, joinChunks, openChunk, openEnvelope, packPicture, packSnapshot, sealChunk, sealGroup,
  unpackPicture, unpackSnapshot
} from './sync-envelope.js';

export const SNAPSHOT_EVERY = 500;
// The data of the envelopes of one push, kept under the server's 2 MiB body with room for JSON.
const PUSH_BYTES = 1536 * 1024;
const MAX_STEPS = 1000;

const hex = (bytes) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');

// The blob id a picture travels under: not its key, which the server has no need to know.
export async function pictureBlobId(account, key) {
  const digest = await globalThis.crypto.subtle.digest('SHA-256', new TextEncoder().encode(`tovra-picture|${account}|${key}`));
  return 'img-' + hex(new Uint8Array(digest)).slice(0, 48);
}

// The pictures the operations of a group name.
export function groupPictures(group) {
  const keys = new Set();
  for (const op of Array.isArray(group?.ops) ? group.ops : []) {
    if (!isPlainRecord(op?.fields)) continue;
    for (const value of Object.values(op.fields)) {
      const key = referencedKey(value);
      if (key !== null) keys.add(key);
    }
  }
  return [...keys];
}

/*
 * The records of a device that joins an account with data of its own, as creates: their ids are
 * unique, so they add to the account's records and nothing of either side is lost.
 */
export function recordsAsGroup(doc, nextStamp) {
  const ops = [];
  for (const name of COLLECTIONS) {
    const list = isPlainRecord(doc) && Array.isArray(doc[name]) ? doc[name] : [];
    const seen = new Set();
    for (const record of list) {
      if (!isPlainRecord(record) || typeof record.id !== 'string' || record.id === '' || seen.has(record.id)) continue;
      seen.add(record.id);
      ops.push(createOperation(name, record, nextStamp()));
    }
  }
  return { ops, members: {} };
}

function latestStamp(group) {
  let latest = '';
  for (const op of group.ops) if (typeof op?.stamp === 'string' && op.stamp > latest) latest = op.stamp;
  for (const entry of Object.values(group.members)) if (typeof entry?.stamp === 'string' && entry.stamp > latest) latest = entry.stamp;
  return latest;
}

function freshState() {
  return { seq: 0, acked: 0, cursor: { position: 0, chain: '' }, applied: {}, lastSynced: null, sentPictures: [], wantedPictures: [], removed: false, started: false };
}

// Why a round stopped: a status state and the server's code.
class Stop {
  constructor(state, code, reply = {}) {
    this.state = state;
    this.code = code;
    this.reply = reply;
  }
}

const STOP_STATES = { session: 'session', removed: 'removed', quota: 'full' };

export function createReplica({ account, device, dataKey, transport, storage, applyGroups, applySnapshot, now = Date.now }) {
  let state = null;
  let status = { state: 'waiting', waiting: 0, lastSynced: null, progress: null, used: null, quota: null, problem: null, snapshotDue: false };
  const listeners = new Set();
  let recording = Promise.resolve();
  let turn = Promise.resolve();
  let queuedRound = null;

  function setStatus(changes) {
    status = { ...status, ...changes };
    if (state) status.waiting = Math.max(0, state.seq - state.acked);
    for (const listener of listeners) {
      try { listener(status); } catch { /* a listener's fault stays its own */ }
    }
  }

  async function loaded() {
    if (!state) {
      const stored = await storage.loadState();
      state = { ...freshState(), ...(isPlainRecord(stored) ? stored : {}) };
      status.lastSynced = state.lastSynced;
      status.waiting = Math.max(0, state.seq - state.acked);
      if (state.removed) status.state = 'removed';
    }
    return state;
  }

  const save = () => storage.saveState(state);

  function inRecordTurn(step) {
    const run = recording.then(step);
    recording = run.catch(() => {});
    return run;
  }

  async function ask(action, body) {
    let reply;
    try {
      reply = await transport.request(action, body);
    } catch {
      throw new Stop('offline', 'offline');
    }
    if (!isPlainRecord(reply)) throw new Stop('waiting', 'server');
    if (reply.ok === true) return reply;
    if (hasOwn(STOP_STATES, reply.code)) throw new Stop(STOP_STATES[reply.code], reply.code, reply);
    return reply;
  }

  const failed = (reply) => new Stop('waiting', typeof reply.code === 'string' ? reply.code : 'server', reply);

  // ---- blobs ----

  async function uploadBlob(blob, bytes) {
    const chunks = cutIntoChunks(bytes);
    const count = chunks.length;
    const have = await ask('blob_have', { blob });
    if (!have.ok) throw failed(have);
    const stored = new Set(Array.isArray(have.chunks) ? have.chunks : []);
    if (!have.complete) {
      setStatus({ progress: { done: stored.size, total: count } });
      for (let index = 0; index < count; index++) {
        if (stored.has(index)) continue;
        const sealed = await sealChunk(dataKey, { account, blob, index, count }, chunks[index]);
        let reply;
        try {
          reply = await transport.putChunk(blob, index, sealed);
        } catch {
          throw new Stop('offline', 'offline');
        }
        // A chunk whose answer was lost is already there; chunks never change under one blob id.
        if (!reply?.ok && reply?.code !== 'seq_taken') {
          if (hasOwn(STOP_STATES, reply?.code)) throw new Stop(STOP_STATES[reply.code], reply.code, reply);
          throw failed(reply || {});
        }
        stored.add(index);
        setStatus({ progress: { done: stored.size, total: count } });
      }
      const done = await ask('blob_done', { blob, count });
      if (!done.ok) throw failed(done);
    }
    setStatus({ progress: null });
    return { blob, size: bytes.length, chunks: count };
  }

  // The blob's plaintext, or null when it is not (yet) complete or does not open.
  async function downloadBlob(blob) {
    const have = await ask('blob_have', { blob });
    if (!have.ok || !have.complete || !Number.isSafeInteger(have.count) || have.count < 1) return null;
    const count = have.count;
    const parts = [];
    setStatus({ progress: { done: 0, total: count } });
    for (let index = 0; index < count; index++) {
      let sealed;
      try {
        sealed = await transport.getChunk(blob, index);
      } catch {
        throw new Stop('offline', 'offline');
      }
      const plain = sealed && await openChunk(dataKey, { account, blob, index, count }, sealed);
      if (!plain || (index < count - 1 && plain.length !== CHUNK_BYTES)) { setStatus({ progress: null }); return null; }
      parts.push(plain);
      setStatus({ progress: { done: index + 1, total: count } });
    }
    setStatus({ progress: null });
    return joinChunks(parts);
  }

  // ---- pull ----

  function markApplied(applied, envelope) {
    applied[envelope.device] = Math.max(applied[envelope.device] || 0, envelope.seq);
  }

  async function wantPicturesOf(groups) {
    const wanted = new Set(state.wantedPictures);
    for (const group of groups) {
      for (const key of groupPictures(group)) if (!wanted.has(key) && !(await storage.readPicture(key))) wanted.add(key);
    }
    state.wantedPictures = [...wanted];
  }

  // Pulls and applies until the server has no more; false when a gap or a damaged envelope stopped it.
  async function pull() {
    let resetSeen = false;
    for (let step = 0; step < MAX_STEPS; step++) {
      const reply = await ask('pull', { since: state.cursor.position, chain: state.cursor.chain });
      if (!reply.ok) {
        if (reply.code === 'reset' && !resetSeen) {
          // The server's database went back to an older copy: read it again from the start;
          // what was applied is skipped by its seq.
          resetSeen = true;
          state.cursor = { position: 0, chain: '' };
          await save();
          continue;
        }
        throw failed(reply);
      }
      state.started = true;
      const applied = { ...state.applied };
      let cursor = state.cursor;
      const batch = [];
      let stopped = null;
      for (const envelope of Array.isArray(reply.envelopes) ? reply.envelopes : []) {
        const last = envelope.device === device ? Math.max(applied[device] || 0, state.seq) : applied[envelope.device] || 0;
        if (envelope.seq <= last) {
          // A repeat, a replay, or this device's own change, applied here when it was made.
          if (envelope.device === device) markApplied(applied, envelope);
          cursor = { position: envelope.position, chain: envelope.chain };
          continue;
        }
        if (envelope.seq !== last + 1) { stopped = 'gap'; break; }
        const group = await openEnvelope(dataKey, account, envelope);
        if (!group) { stopped = 'damaged'; break; }
        batch.push({ device: envelope.device, seq: envelope.seq, stamp: envelope.stamp, group });
        markApplied(applied, envelope);
        cursor = { position: envelope.position, chain: envelope.chain };
      }
      if (batch.length) {
        await applyGroups(batch);
        await wantPicturesOf(batch.map((item) => item.group));
      }
      state.applied = applied;
      state.cursor = cursor;
      await save();
      if (stopped) return stopped;
      if (!reply.more) return null;
    }
    return null;
  }

  // A device without anything applied starts from the account's latest snapshot.
  async function startFromSnapshot(snapshot) {
    const plain = await downloadBlob(snapshot.blob);
    const taken = plain && unpackSnapshot(plain);
    if (!taken || taken.position !== snapshot.position || taken.chain !== snapshot.chain) return false;
    await applySnapshot({ doc: taken.doc, meta: taken.meta });
    state.applied = { ...taken.applied };
    delete state.applied[device];
    state.cursor = { position: taken.position, chain: taken.chain };
    state.started = true;
    const own = [];
    for (const envelope of await storage.envelopesFrom(1)) {
      const group = await openEnvelope(dataKey, account, { ...envelope, device });
      if (group) own.push({ device, seq: envelope.seq, stamp: envelope.stamp, group });
    }
    if (own.length) await applyGroups(own);
    await wantPicturesOf([{ ops: Object.entries(taken.doc).flatMap(([collection, list]) => (COLLECTIONS.includes(collection) && Array.isArray(list)
      ? list.filter(isPlainRecord).map((record) => ({ fields: record })) : [])) }, ...own.map((item) => item.group)]);
    await save();
    return true;
  }

  // ---- pictures ----

  async function sendPictures(keys) {
    for (const key of keys) {
      if (state.sentPictures.includes(key)) continue;
      const picture = await storage.readPicture(key);
      // A picture this device no longer has cannot hold the change back.
      if (picture) await uploadBlob(await pictureBlobId(account, key), packPicture(picture));
      state.sentPictures.push(key);
      await save();
    }
  }

  async function fetchPictures() {
    const still = [];
    for (const key of state.wantedPictures) {
      if (await storage.readPicture(key)) continue;
      const plain = await downloadBlob(await pictureBlobId(account, key));
      const picture = plain && unpackPicture(plain);
      if (picture) await storage.writePicture(key, picture);
      else still.push(key);
    }
    state.wantedPictures = still;
    await save();
    return still.length === 0;
  }

  // ---- push ----

  async function push() {
    for (let step = 0; step < MAX_STEPS; step++) {
      const waiting = await storage.envelopesFrom(state.acked + 1);
      if (waiting.length === 0) return;
      const batch = [];
      let bytes = 0;
      for (const envelope of waiting) {
        if (batch.length && bytes + envelope.data.length > PUSH_BYTES) break;
        await sendPictures(envelope.pictures || []);
        batch.push({ seq: envelope.seq, stamp: envelope.stamp, v: envelope.v, data: envelope.data });
        bytes += envelope.data.length;
      }
      const reply = await ask('push', { envelopes: batch });
      if (reply.ok) {
        state.acked = Math.max(state.acked, Math.min(reply.last_seq, state.seq));
      } else if (reply.code === 'gap' && Number.isSafeInteger(reply.expected)) {
        // The server holds less (or more) of this device's envelopes than acknowledged: go on from its last.
        state.acked = Math.min(reply.expected - 1, state.seq);
      } else {
        throw failed(reply);
      }
      await save();
      setStatus({});
    }
  }

  // ---- one round ----

  async function round() {
    await loaded();
    if (state.removed) return;
    const info = await ask('status', {});
    if (!info.ok) throw failed(info);
    setStatus({ used: info.used ?? null, quota: info.quota ?? null });
    const you = isPlainRecord(info.you) ? info.you : {};
    if (!info.enabled || !you.enrolled) throw new Stop('waiting', info.enabled ? 'not_enrolled' : 'not_enabled');
    const serverLast = Number.isSafeInteger(you.last_seq) ? you.last_seq : 0;
    // The server went back to an older copy of its database (or an answer to a push was lost).
    if (serverLast > state.seq) {
      // This device's storage lost envelopes the server has: new ones go after the server's last.
      await inRecordTurn(() => { state.seq = Math.max(state.seq, serverLast); });
    }
    if (serverLast !== state.acked) state.acked = Math.min(serverLast, state.seq);
    const head = isPlainRecord(info.head) ? info.head : { position: 0, chain: '' };
    if (head.position < state.cursor.position) state.cursor = { position: 0, chain: '' };
    // A device that never pulled nor made a snapshot starts from the account's snapshot, if any.
    if (!state.started && isPlainRecord(info.snapshot) && Number.isSafeInteger(info.snapshot.position)) await startFromSnapshot(info.snapshot);
    await save();
    let stopped = await pull();
    const pushedBefore = state.acked;
    await push();
    // What was just pushed comes back in the server's order, so the cursor covers this device's own
    // changes (a snapshot made next names a position that holds them).
    if (!stopped && state.acked > pushedBefore) stopped = await pull();
    const picturesDone = await fetchPictures();
    state.lastSynced = now();
    await save();
    const waiting = stopped !== null || !picturesDone || state.acked < state.seq;
    const snapshot = isPlainRecord(info.snapshot) ? info.snapshot : null;
    const snapshotDue = !waiting && (!snapshot || state.cursor.position - snapshot.position >= SNAPSHOT_EVERY);
    setStatus({ state: waiting ? 'waiting' : 'synced', problem: stopped, lastSynced: state.lastSynced, progress: null, snapshotDue });
  }

  async function runRound() {
    try {
      await round();
    } catch (error) {
      if (!(error instanceof Stop)) {
        setStatus({ state: 'waiting', problem: 'failed', progress: null });
        return status;
      }
      if (error.state === 'removed' && state) {
        state.removed = true;
        try { await save(); } catch { /* told again next time */ }
      }
      const quota = error.state === 'full' ? { used: error.reply.used ?? status.used, quota: error.reply.quota ?? status.quota } : {};
      setStatus({ state: error.state, problem: error.code, progress: null, ...quota });
    }
    return status;
  }

  // Rounds and snapshots run one at a time; a call while a round waits to start shares it.
  function inTurn(step) {
    const run = turn.then(step);
    turn = run.catch(() => {});
    return run;
  }

  function sync() {
    if (!queuedRound) {
      queuedRound = inTurn(() => {
        queuedRound = null;
        return runRound();
      });
    }
    return queuedRound;
  }

  async function record(group) {
    const whole = { ops: Array.isArray(group?.ops) ? group.ops : [], members: isPlainRecord(group?.members) ? group.members : {} };
    if (whole.ops.length === 0 && Object.keys(whole.members).length === 0) return null;
    return inRecordTurn(async () => {
      await loaded();
      const seq = state.seq + 1;
      const envelope = await sealGroup(dataKey, { account, device, seq, stamp: latestStamp(whole) }, whole);
      await storage.keepEnvelope({ ...envelope, pictures: groupPictures(whole) });
      state.seq = seq;
      await save();
      setStatus({ state: status.state === 'synced' ? 'waiting' : status.state });
      return envelope;
    });
  }

  async function makeSnapshot(doc, meta) {
    const work = async () => {
      status.snapshotDue = false;
      await loaded();
      try {
        const plain = packSnapshot({ doc, meta, applied: { ...state.applied, [device]: state.acked }, position: state.cursor.position, chain: state.cursor.chain });
        const blob = 'snap-' + hex(randomBytes(16));
        const sent = await uploadBlob(blob, plain);
        const reply = await ask('snapshot', { blob, position: state.cursor.position, chain: state.cursor.chain, size: sent.size, chunks: sent.chunks });
        if (reply.ok !== true) return false;
        state.started = true;
        await save();
        return true;
      } catch (error) {
        if (!(error instanceof Stop)) throw error;
        setStatus({ state: error.state, problem: error.code, progress: null });
        return false;
      }
    };
    // Never while a round moves the cursor: the snapshot names the position its document holds.
    return inTurn(work);
  }

  return {
    record,
    sync,
    makeSnapshot,
    uploadBlob: (blob, bytes) => uploadBlob(blob, bytes).then(() => true, (error) => { if (error instanceof Stop) return false; throw error; }),
    downloadBlob: (blob) => downloadBlob(blob).catch((error) => { if (error instanceof Stop) return null; throw error; }),
    status: () => status,
    onStatus(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    }
  };
}
