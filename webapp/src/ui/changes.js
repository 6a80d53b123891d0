/*
 * The one path of every change: edit the document, start saving it, draw what depends on it.
 *
 * An action edits the document in memory through a view that notes what it writes
 * (logic/change-tracker.js); what it changed becomes operations (logic/operations.js).
 * Saves of a window run one after another. Each writes the document, the records' clocks and the
 * new operations, on the condition that no other window saved since this one read; when one did,
 * this window takes the stored document and applies its own unsaved operations to it, which the
 * merge (logic/apply-ops.js) settles field by field, then writes. Applying an operation again
 * changes nothing, so a change written and still pending is never made twice. A document taken
 * whole (a restore, the first start's choice) is made again by its change on the stored one.
 */
import { applyOperations, emptyMeta, fieldStamp, isAlive, recordClock } from '../logic/apply-ops.js';
import { fieldLabel } from '../logic/field-labels.js';
import { changeOperations, changedMembers, membersOf, shadowOf } from '../logic/change-operations.js';
import { trackChanges, untracked } from '../logic/change-tracker.js';
import { receive, stampDevice, startClock, tick } from '../logic/hlc.js';
import { isPlainRecord } from '../logic/values.js';
import { recordsAsGroup } from '../logic/sync-replica.js';
import { applyGroup, applyMembers as takeMemberEntries, memberEntries } from '../logic/sync-members.js';
import { currentDoc, markChanged, replaceDoc, withDocumentView } from '../store/document.js';
import { moveInlinePictures } from '../store/pictures.js';
import { windowId } from '../store/device.js';
import { dropOldOperations } from '../store/database.js';
import { YEAR_MS, compactLog } from '../logic/history.js';
import { prepareAccounts } from '../store/accounts.js';
import { anotherWindowSaved, loadDocument, persist } from '../store/persist.js';
import { announceSave } from '../store/sync.js';
import { noteSavedChange } from '../store/backup-record.js';
import { showSaveWarning } from './save-warning.js';
import { showNewerVersion } from './newer-version.js';
import { showMergeNotice } from './merge-notice.js';
import { drawPage } from './shell.js';
import { closeFormOrRefresh, refreshDialog } from './dialog.js';

// Changes made in memory and not yet written, oldest first: { ops, members } read off the document,
// or { replace } for a change that put another document in place.
const pending = [];
let queue = Promise.resolve();

// The records' clocks of the document in memory, and which document this window last took or
// changed (one put in place otherwise is new to the clocks).
let meta = emptyMeta();
let described = null;
let clock = null;
// The database does not hold the document in memory as a whole: it was put in place, or read from
// the localStorage copy, and not stored since.
let wholeUnstored = false;

// The fields this window wrote lately, to tell when a later change of another window replaced one.
const ownWrites = [];
const OWN_WRITES_KEPT = 200;

function noteOwnWrites(ops) {
  for (const op of ops) {
    if (op.op !== 'set') continue;
    for (const field of Object.keys(op.fields)) ownWrites.push({ collection: op.collection, id: op.id, field, value: op.fields[field], stamp: op.stamp });
  }
  if (ownWrites.length > OWN_WRITES_KEPT) ownWrites.splice(0, ownWrites.length - OWN_WRITES_KEPT);
}

// This window's values that another window's later change replaced, taken off the list once said.
function lostOwnWrites() {
  const lost = [];
  for (let i = ownWrites.length - 1; i >= 0; i--) {
    const write = ownWrites[i];
    const entry = recordClock(meta, write.collection, write.id);
    if (!entry || !isAlive(entry)) continue;
    const stamp = fieldStamp(entry, write.field);
    if (stamp > write.stamp && stampDevice(stamp) !== windowId()) {
      lost.unshift({ ...write, byThisDevice: String(stampDevice(stamp)).startsWith(windowId().slice(0, windowId().lastIndexOf('.') + 1)) });
      ownWrites.splice(i, 1);
    }
  }
  return lost;
}

function tellLostWrites(lost) {
  if (lost.length === 0) return;
  const shown = (value) => (value === null || value === '' ? '—' : typeof value === 'object' ? JSON.stringify(value) : String(value));
  showMergeNotice(lost.map((write) => {
    const [bn, en] = [fieldLabel(write.collection, write.field, 'bn'), fieldLabel(write.collection, write.field, 'en')];
    // A change synced from another device says so; another window of this device as before.
    if (!write.byThisDevice) {
      return [`অন্য একটি ডিভাইস পরে "${bn}" বদলেছে; এই ডিভাইসের মান ছিল: ${shown(write.value)}`,
        `Another device changed "${en}" later; this device's value was: ${shown(write.value)}`];
    }
    return [`অন্য একটি উইন্ডো পরে "${bn}" বদলেছে; এই উইন্ডোর মান ছিল: ${shown(write.value)}`,
      `Another window changed "${en}" later; this window's value was: ${shown(write.value)}`];
  }));
}

function describe(doc) {
  described = doc;
}

function nextStamp() {
  const next = tick(clock, Date.now());
  clock = next.clock;
  return next.stamp;
}

// Moves this window's clock past every stamp the document has seen, so its next change is newer.
function catchUp(latest) {
  if (typeof latest !== 'string' || latest === '') return;
  const next = receive(clock, latest, Date.now());
  if (!next.refused) clock = next.clock;
}

function noteLatest(ops) {
  for (const op of ops) if (!meta.latest || op.stamp > meta.latest) meta.latest = op.stamp;
}

function applyMembers(doc, changed) {
  for (const [name, value] of Object.entries(changed)) {
    if (value === undefined) delete doc[name];
    else doc[name] = value;
  }
}

// What a stored change sends to the other devices: its operations and members, grouped as made.
// A document put in place whole goes as all its records; changes taken from sync go nowhere.
function syncGroupOf(entry) {
  if (entry.synced) return null;
  if (entry.replace) return recordsAsGroup(currentDoc(), nextStamp);
  const members = entry.memberEntries || {};
  if (entry.ops.length === 0 && Object.keys(members).length === 0) return null;
  return { ops: entry.ops, members };
}

// The stamped entries of members a change wrote (logic/sync-members.js), their stamps kept in meta.
function stampedMembers(before, changed) {
  const entries = memberEntries(before, changed, nextStamp);
  takeMemberEntries(currentDoc(), meta, entries);
  return entries;
}

/*
 * The log stays small: operations older than a year that the document already holds are folded
 * away (logic/history.js says which stay: money and the last delete of a deleted record). Runs when
 * the page is idle, never in the way of start-up.
 */
export function compactHistory(now = Date.now()) {
  return dropOldOperations(now - YEAR_MS, (op) => compactLog([op], meta, now).dropped === 1).catch(() => 0);
}

// A stamp of this window's clock, newer than every stamp it has seen (for changes made outside `commit`).
export function takeStamp() {
  return nextStamp();
}

// The records' clocks of the document in memory (read only).
export function currentMeta() {
  return meta;
}

/*
 * Operations made by the caller rather than read off the document (bringing a deleted record back):
 * `build(stamp)` gives them, each stamp of its own from `nextStamp`. Saved and drawn like `commit`.
 */
export function commitOperations(build) {
  const ops = build(nextStamp);
  if (ops.length === 0) return Promise.resolve(false);
  applyOperations(currentDoc(), meta, ops);
  noteLatest(ops);
  markChanged();
  pending.push({ ops, members: {} });
  const saving = save();
  closeFormOrRefresh();
  drawPage();
  prepareAccounts();
  return saving;
}

// Applies operations from elsewhere (other windows' unsaved ones, the merge of a window of an older
// version) to the document in memory; they are saved with this window's next save.
export function takeOperations(ops) {
  if (ops.length === 0) return null;
  const doc = currentDoc();
  const report = applyOperations(doc, meta, ops, { now: Date.now() });
  catchUp(report.latestStamp);
  noteLatest(ops.filter((op) => !report.skipped.some((skipped) => skipped.op === op)));
  pending.push({ ops: ops.filter((op) => !report.skipped.some((skipped) => skipped.op === op)), members: {} });
  markChanged();
  return report;
}

// A window of an older version saved its whole document into localStorage after the upgrade: its
// changes against the document it started from are applied as this window's.
export function takeOlderWindowChanges(base, doc) {
  if (!isPlainRecord(base) || !isPlainRecord(doc)) return;
  const ops = changeOperations(shadowOf(base), doc, nextStamp);
  const changed = changedMembers(membersOf(base), doc);
  applyMembers(currentDoc(), changed);
  takeOperations(ops);
  pending.push({ ops: [], members: changed, memberEntries: stampedMembers(membersOf(base), changed) });
}

// The document read at start-up, with its records' clocks.
export function startChanges(doc, storedMeta, fromFallback = false) {
  wholeUnstored = fromFallback;
  clock = startClock(windowId());
  meta = isPlainRecord(storedMeta) && isPlainRecord(storedMeta.records) ? storedMeta : emptyMeta();
  catchUp(meta.latest);
  describe(doc);
}

// Runs `change` on the document in memory; what it did, as a pending entry.
function applyChange(change) {
  const doc = currentDoc();
  if (doc !== described) {
    // Put in place without a save: new to the clocks.
    meta = emptyMeta();
    describe(doc);
  }
  const before = membersOf(doc);
  const tracker = trackChanges(doc);
  withDocumentView(tracker.view, () => {
    change(tracker.view);
    // Pictures go to their store before the operations are read, so that no operation holds one.
    if (currentDoc() === tracker.view) moveInlinePictures(tracker.view);
  });
  if (currentDoc() !== doc) {
    meta = emptyMeta();
    describe(currentDoc());
    wholeUnstored = true;
    return { replace: change };
  }
  const { ops, members } = tracker.finish(nextStamp);
  if (ops.length) {
    applyOperations(doc, meta, ops);
    noteLatest(ops);
    noteOwnWrites(ops);
  }
  return { ops, members, memberEntries: stampedMembers(before, members) };
}

function inTurn(step) {
  const run = queue.then(step);
  queue = run.catch(() => {});
  return run;
}

// The stored document in place of the one in memory, with this window's unsaved changes applied again.
async function takeStored() {
  const loaded = await loadDocument();
  if (!loaded.doc) return;
  replaceDoc(loaded.doc);
  meta = isPlainRecord(loaded.meta) && isPlainRecord(loaded.meta.records) ? loaded.meta : emptyMeta();
  catchUp(meta.latest);
  applyPendingAgain();
  describe(currentDoc());
  markChanged();
  drawAfterOthers();
}

// This window's changes not yet written, made again on a document taken from elsewhere.
function applyPendingAgain() {
  for (const entry of pending) {
    if (entry.replace) {
      entry.replace(currentDoc());
      meta = emptyMeta();
      continue;
    }
    applyOperations(currentDoc(), meta, entry.ops);
    noteLatest(entry.ops);
    applyMembers(currentDoc(), entry.members);
    if (entry.memberEntries) takeMemberEntries(currentDoc(), meta, entry.memberEntries);
  }
}

// After another window's or device's change: what depends on the document is drawn again, and a
// value of this window that a later change replaced is said.
function drawAfterOthers() {
  drawPage();
  prepareAccounts();
  refreshDialog();
  for (const listener of otherWindowListeners) listener();
  tellLostWrites(lostOwnWrites());
}

// Groups another device made (`{ ops, members }`, oldest first), applied to the document and stored
// like a change of this window, so that other windows and the history see them. Resolves true once
// they are kept on the device.
export function takeSyncedGroups(groups) {
  return inTurn(async () => {
    const doc = currentDoc();
    if (!doc) return false;
    for (const group of groups) {
      const ops = Array.isArray(group && group.ops) ? group.ops : [];
      const report = applyGroup(doc, meta, group, { now: Date.now() });
      catchUp(report.latestStamp);
      const applied = ops.filter((op) => !report.skipped.some((skipped) => skipped.op === op));
      noteLatest(applied);
      pending.push({ ops: applied, members: {}, memberEntries: isPlainRecord(group.members) ? group.members : {}, synced: true });
    }
    markChanged();
    const stored = await writeOut({});
    drawAfterOthers();
    return stored;
  });
}

/*
 * A synced copy taken whole ({ doc, meta }, a device's first download): it takes the place of the
 * document here, with this window's unsaved changes made again on it. The records this device
 * brought when it joined come back as its own groups, which the engine hands over next.
 */
export function takeSyncedCopy(copy) {
  return inTurn(async () => {
    if (!copy || !isPlainRecord(copy.doc)) return false;
    replaceDoc(copy.doc);
    meta = isPlainRecord(copy.meta) && isPlainRecord(copy.meta.records) ? copy.meta : emptyMeta();
    catchUp(meta.latest);
    describe(currentDoc());
    wholeUnstored = true;
    applyPendingAgain();
    pending.push({ ops: [], members: {}, synced: true });
    markChanged();
    const stored = await writeOut({});
    drawAfterOthers();
    return stored;
  });
}

const otherWindowListeners = [];
const savedGroupListeners = [];

// `listener()` runs after a save stored changes of this device that sync sends on.
export function onSavedForSync(listener) {
  savedGroupListeners.push(listener);
}

// `listener()` runs after this window took what another window saved (an open form may propose anew).
export function onOtherWindowChange(listener) {
  otherWindowListeners.push(listener);
}

async function writeOut(options) {
  for (;;) {
    const written = pending.slice();
    // A restore names the document it replaced only once it has replaced it, perhaps again.
    const safety = untracked(typeof options.safety === 'function' ? options.safety() : options.safety);
    const ops = written.flatMap((entry) => entry.ops || []);
    const whole = wholeUnstored || written.some((entry) => entry.replace);
    const groups = written.map(syncGroupOf).filter(Boolean);
    const outcome = await persist(currentDoc(), { safety, meta, ops, groups, whole });
    if (outcome.conflict) {
      await takeStored();
      continue;
    }
    if (outcome.stored && !outcome.provisional) {
      wholeUnstored = false;
      for (const entry of written) forgetChange(entry);
      noteSavedChange();
    }
    if (outcome.newer) showNewerVersion('newer');
    else showSaveWarning(!outcome.stored, outcome.picturesLost);
    if (outcome.stored && !outcome.provisional) {
      announceSave();
      if (groups.length) for (const listener of savedGroupListeners) listener();
    }
    return outcome.stored;
  }
}

// Resolves true once the document is kept on the device. `safety` (or a function giving it): see `persist`.
export function save(options = {}) {
  // A document put in place without a change (the first start's choice, a rescued copy) starts
  // afresh; should another window have stored one meanwhile, that one stands.
  if (currentDoc() !== described) {
    meta = emptyMeta();
    describe(currentDoc());
    wholeUnstored = true;
  }
  return inTurn(() => writeOut(options));
}

// Another window saved: take what it stored, unless this window has already caught up.
export function followOtherWindow() {
  return inTurn(async () => {
    if (await anotherWindowSaved()) await takeStored();
  });
}

// A change whose result was taken back in memory must not be made again on a stored document.
export function forgetChange(change) {
  const at = pending.findIndex((entry) => entry === change || entry.replace === change);
  if (at >= 0) pending.splice(at, 1);
}

// `change(doc)` edits the document in place (or replaces it through `replaceDoc`). The view and the
// navigation are drawn at once, without waiting for the save; the form that made the change closes
// and a showing detail window follows. The result is the save's.
export function commit(change, options) {
  pending.push(applyChange(change));
  markChanged();
  const saving = save(options);
  closeFormOrRefresh();
  drawPage();
  prepareAccounts();
  return saving;
}
