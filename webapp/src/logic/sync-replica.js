/*
 * Since the first version of this file: the status gained `snapshotDue`, `picturesMissing` and
 * `retryAfter`, the stored state `started` and `ownBase`; no signature changed.
 *
 * One device's side of encrypted sync: it seals the changes made here into envelopes and pushes
 * them, pulls the other devices' envelopes in the server's order and hands their groups to the
 * host, and carries pictures and snapshots as encrypted blobs (logic/sync-blobs.js). No page, no
 * network of its own: the host gives the transport, the storage and the two functions that change
 * its document.
 *
 *   const replica = createReplica({ account, device, dataKey, transport, storage, applyGroups, applySnapshot, now });
 *   await replica.record(group)      after a user action: { ops, members } (logic/sync-members.js),
 *                                    already applied to the host's document; queued for the server
 *   await replica.sync()             one round (status, pull, pictures, push); never throws; gives the status
 *   replica.status()                 { state, waiting, lastSynced, progress, used, quota, problem, snapshotDue,
 *                                    picturesMissing, retryAfter }
 *   replica.onStatus(listener)       listener(status) on every change; gives a function that stops it
 *   await replica.makeSnapshot(doc, meta)   uploads the document as the account's latest snapshot;
 *                                    the host calls it after a round whose status says `snapshotDue`
 *                                    (the account has none yet, or SNAPSHOT_EVERY envelopes came since).
 *                                    The first device makes the first one right after `enable`: it
 *                                    carries the data that device had before sync, which no envelope holds.
 *                                    The pictures it names go first (each once), so a snapshot never
 *                                    names a picture the server lacks; false when something stopped it
 *                                    (the status says why; the next call goes on where it stopped).
 *   await replica.uploadBlob(blob, bytes) / downloadBlob(blob)
 *   await replica.downloadPictures(keys, each)   fetches pictures (logic/stored-images.js keys) many to
 *                                    a request, calling each(key, { head, bytes } or null) as each comes
 *
 * state: 'synced' (nothing waits), 'waiting' (changes or pictures still to go, a gap or a refusal
 * in `problem`: a server code or 'damaged'; 'busy' when the server asked to come back later, with
 * `retryAfter` the milliseconds to wait before the next round, else null), 'offline' (no answer), 'full' (quota: `used`,
 * `quota`), 'session' (log in again, then sync), 'removed' (this device was removed; for good).
 * `waiting` counts this device's groups the server has not acknowledged; `progress` is
 * { done, total } chunks while a blob with a known count travels (an upload, the snapshot) or
 * pictures while the wanted ones are fetched, else null; `picturesMissing` counts pictures that
 * changes named and that have not arrived yet (tried again each round).
 *
 * Host callbacks (async):
 *   applyGroups(list)        list of { device, seq, stamp, group }, in order: apply each group to the
 *                            document and store it (logic/sync-members.js applyGroup does the merge)
 *   applySnapshot({ doc, meta })   put a snapshot's document in place of the host's (a fresh device);
 *                            both are the host's own (the engine keeps no hold on them: no copy needed);
 *                            the engine then hands the host's own unacknowledged groups to applyGroups
 *                            again, so a device that joined with records of its own keeps them.
 *
 * Transport (logic has no network; store/sync-transport.js is the real one):
 *   request(action, body)    the server's JSON reply ({ ok: true, ... } or { ok: false, code, ... });
 *                            throws when there is no answer (offline)
 *   putChunk(blob, index, bytes) -> JSON reply;  getChunk(blob, index) -> Uint8Array, or null when missing;
 *                            throws when there is no answer, or an error with `reply` (the JSON refusal)
 *                            when the server refused (busy, session...)
 *   getChunks([{ blob, index }])  (optional) the first of those chunks, in order, as getChunk gives
 *                            each; throws as getChunk does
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
 * wantedPictures: [keys], removed, started (pulled or made a snapshot once: no snapshot is taken then),
 * ownBase (this device's seqs up to it were not made with this storage, which lost them) }.
 */
import { imageReference, referencedKey, referencedKeys } from './stored-images.js';
import { createOperation } from './operations.js';
import { COLLECTIONS } from './backup-check.js';
import { hasOwn, isPlainRecord } from './values.js';
import { randomBytes } from './sync-keys.js';
import { mapAtMost } from './bounded-parallel.js';
import { openEnvelope, packPicture, packSnapshot, sealGroup, unpackPicture, unpackSnapshot } from './sync-envelope.js';
import { FETCH_AT_ONCE, createBlobTransfer } from './sync-blobs.js';

export const SNAPSHOT_EVERY = 500;
// The data of the envelopes of one push, kept under the server's 2 MiB body with room for JSON.
const PUSH_BYTES = 1536 * 1024;
const MAX_STEPS = 1000;
// After a "busy" answer the next round is due after this, doubled for each busy round in a row.
const BUSY_RETRY_MS = 5000;
const BUSY_RETRY_MAX_MS = 60000;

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
  return { seq: 0, acked: 0, cursor: { position: 0, chain: '' }, applied: {}, lastSynced: null, sentPictures: [], wantedPictures: [], removed: false, started: false, ownBase: 0 };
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
  let status = { state: 'waiting', waiting: 0, lastSynced: null, progress: null, used: null, quota: null, problem: null, snapshotDue: false, picturesMissing: 0, retryAfter: null };
  const listeners = new Set();
  let recording = Promise.resolve();
  let turn = Promise.resolve();
  let queuedRound = null;
  let busyInRow = 0;
  // { at, blob, plain } of a snapshot whose upload stopped on the way.
  let unfinishedSnapshot = null;
  // Blobs the host uploaded through uploadBlob since start: no need to ask the server about them again.
  const uploadedHere = new Set();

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

  // A refusal: the state it names (session, removed, full), else 'waiting' with its code ('busy' too).
  function failed(reply) {
    const code = typeof reply?.code === 'string' ? reply.code : 'server';
    return new Stop(hasOwn(STOP_STATES, code) ? STOP_STATES[code] : 'waiting', code, isPlainRecord(reply) ? reply : {});
  }

  const blobs = createBlobTransfer({
    account, dataKey, transport, ask, refused: failed,
    offline: () => new Stop('offline', 'offline'),
    progress: (progress) => setStatus({ progress })
  });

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

  // Pulls and applies until the server has no more; gives null, or 'gap' or 'damaged' for what stopped it.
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
      // In position order, each position once; a missing position is a gap like a missing seq.
      const envelopes = (Array.isArray(reply.envelopes) ? reply.envelopes : [])
        .filter((envelope) => isPlainRecord(envelope) && Number.isSafeInteger(envelope.position) && typeof envelope.device === 'string'
          && Number.isSafeInteger(envelope.seq) && typeof envelope.chain === 'string')
        .sort((a, b) => a.position - b.position);
      for (const envelope of envelopes) {
        if (envelope.position <= cursor.position) continue;
        if (envelope.position !== cursor.position + 1) { stopped = 'gap'; break; }
        const last = applied[envelope.device] || 0;
        // This device's own changes were applied here when they were made (all past `ownBase`).
        const madeHere = envelope.device === device && envelope.seq > state.ownBase;
        if (envelope.seq <= last || madeHere) {
          // A repeat, a replay, or made here.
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
    const plain = await blobs.download(snapshot.blob, snapshot.chunks);
    const taken = plain && unpackSnapshot(plain);
    if (!taken || taken.position !== snapshot.position || taken.chain !== snapshot.chain) return false;
    // Read before the host takes the document: it is the host's to keep and change from then on.
    const pictureKeys = [...referencedKeys(taken.doc)];
    await applySnapshot({ doc: taken.doc, meta: taken.meta });
    state.applied = { ...taken.applied };
    state.cursor = { position: taken.position, chain: taken.chain };
    state.started = true;
    const own = [];
    for (const envelope of await storage.envelopesFrom(1)) {
      const group = await openEnvelope(dataKey, account, { ...envelope, device });
      if (group) own.push({ device, seq: envelope.seq, stamp: envelope.stamp, group });
    }
    if (own.length) await applyGroups(own);
    const inSnapshot = pictureKeys.map((key) => ({ fields: { picture: imageReference(key) } }));
    await wantPicturesOf([{ ops: inSnapshot }, ...own.map((item) => item.group)]);
    await save();
    return true;
  }

  // ---- pictures ----

  // A few at once: each picture is a few requests, and their round trips add up on a slow network.
  async function sendPictures(keys) {
    const sent = new Set(state.sentPictures);
    const unsent = [...new Set(keys)].filter((key) => !sent.has(key));
    await mapAtMost(unsent, FETCH_AT_ONCE, async (key) => {
      const blob = await pictureBlobId(account, key);
      const picture = uploadedHere.has(blob) ? null : await storage.readPicture(key);
      // A picture this device no longer has cannot hold the change back.
      if (picture) await blobs.upload(blob, packPicture(picture));
      state.sentPictures.push(key);
      await save();
    });
  }

  // Many to a request: each(key, picture or null) as each comes.
  async function downloadPictures(keys, each) {
    const ids = await Promise.all(keys.map((key) => pictureBlobId(account, key)));
    const keyOf = new Map(ids.map((id, at) => [id, keys[at]]));
    await blobs.downloadEach([...keyOf.keys()], (blob, plain) => each(keyOf.get(blob), plain && unpackPicture(plain)));
  }

  // Those that came are kept even when the round stops on the way.
  async function fetchPictures() {
    const wanted = state.wantedPictures;
    const arrived = new Set();
    let done = 0;
    const came = (key) => {
      arrived.add(key);
      setStatus({ progress: { done: ++done, total: wanted.length } });
    };
    if (wanted.length) setStatus({ progress: { done, total: wanted.length } });
    try {
      const absent = [];
      for (const key of wanted) {
        if (await storage.readPicture(key)) came(key);
        else absent.push(key);
      }
      await downloadPictures(absent, async (key, picture) => {
        if (!picture) return;
        await storage.writePicture(key, picture);
        came(key);
      });
    } finally {
      state.wantedPictures = wanted.filter((key) => !arrived.has(key));
      await save();
      setStatus({ picturesMissing: state.wantedPictures.length, progress: null });
    }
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

  /*
   * The server holds envelopes of this device that its storage no longer has (it was cleared, or
   * put back from an older copy): those are pulled and applied like another device's, and the
   * changes made here since are sealed again after the server's last seq, so none is taken for a repeat.
   */
  function renumberAfter(serverLast) {
    return inRecordTurn(async () => {
      if (serverLast <= state.seq) return;
      const waiting = await storage.envelopesFrom(state.acked + 1);
      let seq = serverLast;
      for (const kept of waiting) {
        const group = await openEnvelope(dataKey, account, { ...kept, device });
        if (!group) continue;
        seq += 1;
        const envelope = await sealGroup(dataKey, { account, device, seq, stamp: kept.stamp }, group);
        await storage.keepEnvelope({ ...envelope, pictures: kept.pictures || [] });
      }
      state.ownBase = serverLast;
      state.acked = serverLast;
      state.seq = seq;
      await save();
    });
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
    if (serverLast > state.seq) await renumberAfter(serverLast);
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
    await fetchPictures();
    state.lastSynced = now();
    await save();
    // A picture not (yet) uploaded by the device that has it is tried again each round; it holds
    // nothing else back, so the status does not wait on it.
    const waiting = stopped !== null || state.acked < state.seq;
    const snapshot = isPlainRecord(info.snapshot) ? info.snapshot : null;
    const snapshotDue = !waiting && (!snapshot || state.cursor.position - snapshot.position >= SNAPSHOT_EVERY);
    busyInRow = 0;
    setStatus({ state: waiting ? 'waiting' : 'synced', problem: stopped, lastSynced: state.lastSynced, progress: null, snapshotDue, retryAfter: null });
  }

  async function runRound() {
    try {
      await round();
    } catch (error) {
      if (!(error instanceof Stop)) {
        busyInRow = 0;
        setStatus({ state: 'waiting', problem: 'failed', progress: null, retryAfter: null });
        return status;
      }
      if (error.state === 'removed' && state) {
        state.removed = true;
        try { await save(); } catch { /* told again next time */ }
      }
      showStop(error);
    }
    return status;
  }

  // The status of a round or snapshot that stopped; after "busy" the next try is due soon, later each time in a row.
  function showStop(error) {
    const quota = error.state === 'full' ? { used: error.reply.used ?? status.used, quota: error.reply.quota ?? status.quota } : {};
    busyInRow = error.code === 'busy' ? busyInRow + 1 : 0;
    const retryAfter = busyInRow > 0 ? Math.min(BUSY_RETRY_MAX_MS, BUSY_RETRY_MS * 2 ** (busyInRow - 1)) : null;
    setStatus({ state: error.state, problem: error.code, progress: null, retryAfter, ...quota });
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
    const stamp = latestStamp(whole);
    if (stamp === '') throw new TypeError('a group to record names its stamps');
    return inRecordTurn(async () => {
      await loaded();
      const seq = state.seq + 1;
      const envelope = await sealGroup(dataKey, { account, device, seq, stamp }, whole);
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
        // The pictures it names go first (those not sent yet), so that no snapshot names a picture
        // the server lacks, even when an upload of the host's failed and was not tried again.
        await sendPictures([...referencedKeys(doc)]);
        const at = { position: state.cursor.position, chain: state.cursor.chain, acked: state.acked };
        // An upload that stopped (busy, offline) goes on under the same blob when nothing moved since:
        // its document is as good a picture of that position as a new one.
        const same = unfinishedSnapshot && ['position', 'chain', 'acked'].every((name) => unfinishedSnapshot.at[name] === at[name]);
        unfinishedSnapshot = same ? unfinishedSnapshot : {
          at, blob: 'snap-' + hex(randomBytes(16)),
          plain: packSnapshot({ doc, meta, applied: { ...state.applied, [device]: at.acked }, position: at.position, chain: at.chain })
        };
        const { blob, plain } = unfinishedSnapshot;
        const sent = await blobs.upload(blob, plain);
        const reply = await ask('snapshot', { blob, position: at.position, chain: at.chain, size: sent.size, chunks: sent.chunks });
        if (reply.ok !== true) return false;
        unfinishedSnapshot = null;
        state.started = true;
        await save();
        return true;
      } catch (error) {
        if (!(error instanceof Stop)) throw error;
        showStop(error);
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
    uploadBlob: (blob, bytes) => blobs.upload(blob, bytes).then(() => { uploadedHere.add(blob); return true; }, (error) => { if (error instanceof Stop) return false; throw error; }),
    downloadBlob: (blob) => blobs.download(blob).catch((error) => { if (error instanceof Stop) return null; throw error; }),
    downloadPictures: (keys, each) => downloadPictures(keys, each).catch((error) => { if (!(error instanceof Stop)) throw error; }),
    status: () => status,
    onStatus(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    }
  };
}
