/*
 * Between the document in memory and the device: reading it at start-up (moving inline pictures of
 * an older document into the picture store), writing it after a change, and the backup copy with
 * every picture inline again.
 */
import { readRevision, readStored, writeFallback, writeStored } from './database.js';
import {
  forgetPictures, markPicturesSaved, moveInlinePictures, pictureDataUrl, picturesNotIn, takeStoredPictures, unsavedPictures
} from './pictures.js';
import { IMAGE_FIELDS, holdsInlineImages, referencedKey, referencedKeys } from '../logic/stored-images.js';

// The revision the document in memory was read at or last written as.
let baseRevision = 0;
// The copy the last restore replaced, kept with its pictures until the next restore.
let safetyCopy;

/*
 * { doc, needsSave }: the stored document (undefined when there is none) and whether it must be
 * written back: it came from the fallback, or its pictures were still inline. Otherwise start-up
 * leaves what it just read alone.
 */
export async function loadDocument() {
  const stored = await readStored();
  takeStoredPictures(stored.images);
  baseRevision = stored.rev;
  safetyCopy = stored.safety;
  const { doc } = stored;
  if (!doc) return { doc: undefined, needsSave: true };
  const inline = holdsInlineImages(doc);
  if (inline) moveInlinePictures(doc);
  return { doc, needsSave: inline || stored.fromFallback };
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

/*
 * Writes the document; `safety` (a document, or null to drop it) replaces the kept safety copy.
 * Resolves { stored, conflict, picturesLost }: conflict when another window saved since this one
 * read (nothing written); picturesLost when only the fallback could be written and it cannot hold
 * the pictures taken since the last save.
 */
export async function persist(doc, { safety } = {}) {
  moveInlinePictures(doc);
  const nextSafety = safety === undefined ? safetyCopy : safety || undefined;
  const keep = referencedKeys(doc);
  for (const key of referencedKeys(nextSafety)) keep.add(key);
  const addImages = [...unsavedPictures()].filter(([key]) => keep.has(key));
  const removeImages = picturesNotIn(keep);
  try {
    const outcome = await writeStored({ doc, baseRev: baseRevision, addImages, removeImages, safety });
    if (outcome === 'conflict') return { stored: false, conflict: true, picturesLost: false };
    baseRevision += 1;
    markPicturesSaved(addImages.map(([key]) => key));
    forgetPictures(removeImages);
    safetyCopy = nextSafety;
    return { stored: true, conflict: false, picturesLost: false };
  } catch (e) {
    const lost = new Set([...unsavedPictures().keys()].filter((key) => keep.has(key)));
    const stored = writeFallback(lost.size ? withoutUnstoredPictures(doc, lost) : doc);
    return { stored, conflict: false, picturesLost: stored && lost.size > 0 };
  }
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
