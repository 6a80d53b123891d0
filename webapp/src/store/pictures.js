/*
 * The pictures this window knows: those read from the store and those taken since, not yet
 * written. Pages show them through object URLs made when each is shown and dropped once the page
 * no longer shows it (past the few shown last), so memory follows what is on screen, not every
 * picture ever looked at.
 */
import { base64ToBytes, bytesToBase64, isCanonicalBase64 } from '../logic/base64.js';
import { eachImageField, imageReference, movableDataUrl, referencedKey } from '../logic/stored-images.js';
import { uid } from '../logic/ids.js';

let known = new Map();
const unsaved = new Map();

export function takeStoredPictures(records) {
  for (const entry of known.values()) if (entry.url) URL.revokeObjectURL(entry.url);
  known = new Map();
  for (const [key, record] of records) if (record && record.blob instanceof Blob) known.set(key, { record, url: null });
  for (const [key, record] of unsaved) known.set(key, { record, url: null });
}

// What an image field shows: a stored picture's object URL, or the value itself (a data URL or a
// file of the application). A reference to a picture that is gone shows nothing.
export function pictureSource(value) {
  const key = referencedKey(value);
  if (key === null) return value;
  const entry = known.get(key);
  if (!entry) {
    askForMissing(key);
    return '';
  }
  if (!entry.url) entry.url = URL.createObjectURL(entry.record.blob);
  entry.shown = ++shownCount;
  return entry.url;
}

// Off-screen pictures whose object URLs stay: a view or window closed a moment ago often comes back.
const KEPT_OFF_SCREEN = 24;
let shownCount = 0;

// `onScreen`: the object URLs the page shows now; the others go, but for the last shown.
export function releasePicturesNotShown(onScreen) {
  const off = [...known.values()].filter((entry) => entry.url && !onScreen.has(entry.url)).sort((a, b) => a.shown - b.shown);
  for (const entry of off.slice(0, Math.max(0, off.length - KEPT_OFF_SCREEN))) {
    URL.revokeObjectURL(entry.url);
    entry.url = null;
  }
}

// A picture referenced but not on this device (made on another device) is asked for once when it
// is first to be shown; `listener(key)` (sync) fetches it and hands it to `takeFetchedPicture`.
// A picture still missing is asked for again after a minute.
const ASK_AGAIN_MS = 60 * 1000;
let missingListener = null;
const askedFor = new Map();

export function onMissingPicture(listener) {
  missingListener = listener;
  askedFor.clear();
}

function askForMissing(key) {
  if (!missingListener || (askedFor.has(key) && Date.now() - askedFor.get(key) < ASK_AGAIN_MS)) return;
  askedFor.set(key, Date.now());
  missingListener(key);
}

// A picture fetched or stored by another window: known from now on.
export function takeFetchedPicture(key, record) {
  if (!record || !(record.blob instanceof Blob)) return;
  const entry = known.get(key);
  if (entry && entry.url) URL.revokeObjectURL(entry.url);
  known.set(key, { record, url: null });
  askedFor.delete(key);
}

/*
 * Moves every inline picture of the document into a record of its own, leaving a reference in
 * the field. Done in memory at once; the records are written with the next save.
 */
export function moveInlinePictures(doc) {
  eachImageField(doc, (tenant, field, value) => {
    const parts = movableDataUrl(value);
    if (!parts || !isCanonicalBase64(parts.base64)) return;
    const type = parts.head.slice(5, parts.head.indexOf(';'));
    const record = { head: parts.head, blob: new Blob([base64ToBytes(parts.base64)], { type }) };
    const key = uid('IMG');
    unsaved.set(key, record);
    known.set(key, { record, url: null });
    tenant[field] = imageReference(key);
  });
}

export function unsavedPictures() {
  return unsaved;
}

export function markPicturesSaved(keys) {
  for (const key of keys) unsaved.delete(key);
}

// Pictures this window knows that `keep` no longer refers to.
export function picturesNotIn(keep) {
  return [...known.keys()].filter((key) => !keep.has(key));
}

export function forgetPictures(keys) {
  for (const key of keys) {
    const entry = known.get(key);
    if (entry && entry.url) URL.revokeObjectURL(entry.url);
    known.delete(key);
    unsaved.delete(key);
  }
}

// A stored picture as the data URL it came from, for backups.
export async function pictureDataUrl(value) {
  const key = referencedKey(value);
  const entry = key === null ? null : known.get(key);
  if (!entry) return key === null ? value : '';
  return entry.record.head + bytesToBase64(new Uint8Array(await entry.record.blob.arrayBuffer()));
}
