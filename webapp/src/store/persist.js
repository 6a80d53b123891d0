/*
 * Between the document in memory and the device: reading it at start-up (moving inline pictures of
 * an older document into the picture store), writing it after a change, and the backup copy with
 * every picture inline again.
 */
import {
  forgetFallbackWhole, forgetUnsavedOperations, isNewerVersionOpen, markFallbackWhole, keepUnsavedOperations, readRevision, readStored, readUnsavedOperations, writeFallback, writeStored
} from './database.js';
import { windowId } from './device.js';
import {
  forgetPictures, markPicturesSaved, moveInlinePictures, pictureDataUrl, picturesNotIn, takeStoredPictures, unsavedPictures
} from './pictures.js';
import { IMAGE_FIELDS, holdsInlineImages, referencedKey, referencedKeys } from '../logic/stored-images.js';

// The revision the document in memory was read at or last written as.
let baseRevision = 0;
// The copy the last restore replaced, kept with its pictures until the next restore.
let safetyCopy;

/*
 * { doc, meta, needsSave, olderWindow, unsaved, newer }: the stored document (undefined when there
 * is none), the records' clocks, and whether it must be written back: it came from the fallback, or
 * its pictures were still inline. Otherwise start-up leaves what it just read alone. `olderWindow`
 * and `unsaved` ({ ops, keys }) are changes made elsewhere that are still to be merged (store/database.js);
 * `newer` says that a newer version holds the database.
 */
export async function loadDocument() {
  const stored = await readStored();
  takeStoredPictures(stored.images);
  baseRevision = stored.rev;
  safetyCopy = stored.safety;
  fallbackOnly = stored.unopened === true;
  const { doc } = stored;
  const extra = { meta: stored.meta, olderWindow: stored.olderWindow || null, unsaved: stored.newer ? { ops: [], keys: [] } : readUnsavedOperations(), newer: stored.newer === true };
  if (!doc) return { doc: undefined, needsSave: true, ...extra };
  const inline = holdsInlineImages(doc);
  if (inline) moveInlinePictures(doc);
  return { doc, needsSave: inline || stored.fromFallback, ...extra };
}

// Start-up could not open IndexedDB: the whole document lives in localStorage for this session.
let fallbackOnly = false;

// The unsaved operations of windows gone, once merged and stored.
export function forgetMergedOperations(keys) {
  forgetUnsavedOperations(keys);
}

export async function anotherWindowSaved() {
  try {
    return (await readRevision()) !== baseRevision;
  } catch (e) {
    return false;
  }
}

export function keptSafetyCopy() {
  return safetyCopy;
}

// The document with the fields that refer to pictures not yet stored emptied: what the fallback can hold.
function withoutUnstoredPictures(doc, lost) {
  if (!Array.isArray(doc.tenants)) return doc;
  const tenants = doc.tenants.map((tenant) => {
    if (!tenant || typeof tenant !== 'object' || !IMAGE_FIELDS.some((field) => lost.has(referencedKey(tenant[field])))) return tenant;
    const copy = { ...tenant };
    for (const field of IMAGE_FIELDS) if (lost.has(referencedKey(copy[field]))) copy[field] = '';
    return copy;
  });
  return { ...doc, tenants };
}

// Operations with the fields that refer to pictures not yet stored emptied.
function withoutUnstoredPicturesIn(ops, lost) {
  return ops.map((op) => {
    if (op.collection !== 'tenants' || !op.fields || !IMAGE_FIELDS.some((field) => lost.has(referencedKey(op.fields[field])))) return op;
    const fields = { ...op.fields };
    for (const field of IMAGE_FIELDS) if (lost.has(referencedKey(fields[field]))) fields[field] = '';
    return { ...op, fields };
  });
}

/*
 * Writes the document with the records' clocks (`meta`) and the operations (`ops`) of the change;
 * `safety` (a document, or null to drop it) replaces the kept safety copy. `whole` says that the
 * database does not hold this document yet (it was put in place, or read from the fallback): when
 * the database cannot take it, the whole of it goes to the localStorage copy. Resolves { stored,
 * conflict, picturesLost, provisional, newer }. `groups` are the change's groups for sync (queued in the
 * same transaction when sync is on here).: conflict when another window saved since this one
 * read (nothing written); provisional when IndexedDB failed and only the operations were kept in
 * localStorage, to be merged at the next start (they stay pending here); newer when a newer version
 * took the database, which saves no more here; picturesLost when the document could only go to the
 * fallback and it cannot hold the pictures taken since the last save.
 */
export async function persist(doc, { safety, meta, ops = [], groups = [], whole = false } = {}) {
  moveInlinePictures(doc);
  const nextSafety = safety === undefined ? safetyCopy : safety || undefined;
  const keep = referencedKeys(doc);
  for (const key of referencedKeys(nextSafety)) keep.add(key);
  const addImages = [...unsavedPictures()].filter(([key]) => keep.has(key));
  const removeImages = picturesNotIn(keep);
  const answer = { stored: false, conflict: false, picturesLost: false, provisional: false, newer: false };
  if (!fallbackOnly) {
    try {
      const outcome = await writeStored({ doc, meta, ops, groups, baseRev: baseRevision, addImages, removeImages, safety });
      if (outcome === 'conflict') return { ...answer, conflict: true };
      baseRevision += 1;
      markPicturesSaved(addImages.map(([key]) => key));
      forgetPictures(removeImages);
      safetyCopy = nextSafety;
      forgetUnsavedOperations([windowId()]);
      // What the localStorage copy held is in the database now.
      if (whole) forgetFallbackWhole();
      return { ...answer, stored: true };
    } catch (e) {
      if (isNewerVersionOpen()) {
        // The newer version merges operations at its start; a document put in place here it cannot.
        return { ...answer, stored: !whole && keepUnsavedOperations(windowId(), ops), provisional: true, newer: true };
      }
      // The database holds the document: what it could not take waits in localStorage as operations,
      // without the pictures taken since, which localStorage cannot hold.
      if (!whole) {
        const lost = new Set(addImages.map(([key]) => key));
        const stored = keepUnsavedOperations(windowId(), lost.size ? withoutUnstoredPicturesIn(ops, lost) : ops);
        return { ...answer, stored, provisional: true, picturesLost: stored && lost.size > 0 };
      }
    }
  }
  const lost = new Set([...unsavedPictures().keys()].filter((key) => keep.has(key)));
  const stored = writeFallback(lost.size ? withoutUnstoredPictures(doc, lost) : doc);
  if (stored && !fallbackOnly) markFallbackWhole();
  return { ...answer, stored, picturesLost: stored && lost.size > 0 };
}

// A tenant as a backup holds it: every picture inline as its data URL, members in their order.
export async function tenantWithPictures(tenant) {
  if (!tenant || typeof tenant !== 'object' || !IMAGE_FIELDS.some((field) => referencedKey(tenant[field]) !== null)) return tenant;
  const copy = { ...tenant };
  for (const field of IMAGE_FIELDS) {
    if (referencedKey(copy[field]) !== null) copy[field] = await pictureDataUrl(copy[field]);
  }
  return copy;
}
