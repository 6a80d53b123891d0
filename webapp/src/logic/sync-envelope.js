/*
 * What sync sends, sealed with the data key (AES-256-GCM through logic/sync-keys.js).
 *
 * Envelope (one group of changes, made by one user action):
 *   plaintext = 4-byte big-endian length L || UTF-8 JSON of { ops, members } || zero padding, padded
 *   so that plaintext + tag fills a size class (512, 2048, 8192, 32768, 131072, then multiples of
 *   131072): the server learns only the class of a change, not its size.
 *   data = base64(iv || ciphertext || tag); additional data = UTF-8 JSON of
 *   ["tovra-sync", v, account, device, seq, stamp], checked against the header the server hands out,
 *   so an envelope moved to another seq, device, stamp or account does not open.
 * Blob chunk (pictures, snapshots): 512 KiB of plaintext at most (only the last may be shorter),
 *   sent raw as  mark (1 byte: 1 = the blob's last chunk, 0 = more follow) || iv || ciphertext || tag,
 *   additional data ["tovra-blob", 2, account, blob, index, last (true/false)]. A reader needs no
 *   count: it fetches from index 0 until a chunk opens as the last, so a one-chunk picture is one
 *   request. The mark is bound, so a list cut short (a middle chunk passed off as the last) or
 *   chunks swapped (the index) do not open. (2: the first form bound the count instead, and was
 *   never released.)
 * Snapshot: gzip (fflate) of JSON { doc, meta, applied, position, chain }, cut into chunks.
 * Picture: 4-byte length H || UTF-8 head of its data URL ("data:image/jpeg;base64,") || its bytes.
 */
import { gunzipSync, gzipSync } from 'fflate';
import { bytesToBase64 } from './base64.js';
import { fromBase64, open, seal } from './sync-keys.js';

export const ENVELOPE_VERSION = 1;
export const CHUNK_BYTES = 512 * 1024;
const TAG_BYTES = 16;
const LENGTH_BYTES = 4;
const SMALL_CLASSES = [512, 2048, 8192, 32768, 131072];
const LARGE_CLASS = 131072;
const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder('utf-8', { fatal: true });

// The size class (plaintext + tag) that holds a group of `jsonBytes` bytes of JSON.
export function sizeClass(jsonBytes) {
  const needed = LENGTH_BYTES + jsonBytes + TAG_BYTES;
  for (const size of SMALL_CLASSES) if (needed <= size) return size;
  return Math.ceil(needed / LARGE_CLASS) * LARGE_CLASS;
}

// The padded plaintext of a group's JSON bytes.
export function padGroup(json) {
  const plain = new Uint8Array(sizeClass(json.length) - TAG_BYTES);
  new DataView(plain.buffer).setUint32(0, json.length);
  plain.set(json, LENGTH_BYTES);
  return plain;
}

// The JSON bytes of a padded plaintext, or null when its length or padding is wrong.
export function unpadGroup(plain) {
  if (plain.length < LENGTH_BYTES) return null;
  const length = new DataView(plain.buffer, plain.byteOffset, plain.byteLength).getUint32(0);
  if (length > plain.length - LENGTH_BYTES || plain.length !== sizeClass(length) - TAG_BYTES) return null;
  for (let at = LENGTH_BYTES + length; at < plain.length; at++) if (plain[at] !== 0) return null;
  return plain.subarray(LENGTH_BYTES, LENGTH_BYTES + length);
}

const envelopeAad = (v, account, device, seq, stamp) => utf8.encode(JSON.stringify(['tovra-sync', v, account, device, seq, stamp]));

function isGroup(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) && Array.isArray(value.ops)
    && (value.members === undefined || (value.members !== null && typeof value.members === 'object' && !Array.isArray(value.members)));
}

// { seq, stamp, v, data }: a group sealed for the server.
export async function sealGroup(dataKey, { account, device, seq, stamp }, group) {
  const json = utf8.encode(JSON.stringify({ ops: group.ops || [], members: group.members || {} }));
  const sealed = await seal(dataKey, padGroup(json), envelopeAad(ENVELOPE_VERSION, account, device, seq, stamp));
  return { seq, stamp, v: ENVELOPE_VERSION, data: bytesToBase64(sealed) };
}

/*
 * The group of an envelope as the server handed it out ({ device, seq, stamp, v, data }), or null
 * when it does not open with these header values, is of another version or holds no group.
 */
export async function openEnvelope(dataKey, account, envelope) {
  if (!envelope || envelope.v !== ENVELOPE_VERSION || !Number.isSafeInteger(envelope.seq) || typeof envelope.device !== 'string'
    || typeof envelope.stamp !== 'string') return null;
  const sealed = fromBase64(envelope.data);
  if (!sealed) return null;
  const plain = await open(dataKey, sealed, envelopeAad(envelope.v, account, envelope.device, envelope.seq, envelope.stamp));
  const json = plain && unpadGroup(plain);
  if (!json) return null;
  try {
    const group = JSON.parse(fromUtf8.decode(json));
    return isGroup(group) ? { ops: group.ops, members: group.members || {} } : null;
  } catch {
    return null;
  }
}

// ---- blob chunks ----

const CHUNK_VERSION = 2;
const MORE = 0;
const LAST = 1;
const chunkAad = (account, blob, index, last) => utf8.encode(JSON.stringify(['tovra-blob', CHUNK_VERSION, account, blob, index, last]));

export async function sealChunk(dataKey, { account, blob, index, last }, bytes) {
  const sealed = await seal(dataKey, bytes, chunkAad(account, blob, index, Boolean(last)));
  const marked = new Uint8Array(1 + sealed.length);
  marked[0] = last ? LAST : MORE;
  marked.set(sealed, 1);
  return marked;
}

// { bytes, last } of a sealed chunk, or null when it does not open as chunk `index` of `blob`.
export async function openChunk(dataKey, { account, blob, index }, sealed) {
  if (!(sealed instanceof Uint8Array) || sealed.length < 1 || (sealed[0] !== MORE && sealed[0] !== LAST)) return null;
  const last = sealed[0] === LAST;
  const bytes = await open(dataKey, sealed.subarray(1), chunkAad(account, blob, index, last));
  if (!bytes || (!last && bytes.length !== CHUNK_BYTES)) return null;
  return { bytes, last };
}

// The plaintext of a blob cut into chunks (one empty chunk for no bytes).
export function cutIntoChunks(bytes) {
  const chunks = [];
  for (let at = 0; at < bytes.length; at += CHUNK_BYTES) chunks.push(bytes.subarray(at, at + CHUNK_BYTES));
  return chunks.length ? chunks : [new Uint8Array(0)];
}

export function joinChunks(chunks) {
  if (chunks.length === 1) return chunks[0];
  const whole = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) { whole.set(chunk, at); at += chunk.length; }
  return whole;
}

// ---- snapshots ----

// The plaintext of a snapshot blob.
export function packSnapshot({ doc, meta, applied, position, chain }) {
  return gzipSync(utf8.encode(JSON.stringify({ doc, meta, applied, position, chain })), { level: 6 });
}

// { doc, meta, applied, position, chain } of a snapshot's plaintext, or null.
export function unpackSnapshot(bytes) {
  try {
    const value = JSON.parse(fromUtf8.decode(gunzipSync(bytes)));
    const ok = value && typeof value.doc === 'object' && value.doc !== null && typeof value.meta === 'object' && value.meta !== null
      && typeof value.applied === 'object' && value.applied !== null && Number.isSafeInteger(value.position) && typeof value.chain === 'string';
    return ok ? value : null;
  } catch {
    return null;
  }
}

// ---- pictures ----

// A picture ({ head, bytes }) as the plaintext of a blob.
export function packPicture({ head, bytes }) {
  const headBytes = utf8.encode(head);
  const out = new Uint8Array(LENGTH_BYTES + headBytes.length + bytes.length);
  new DataView(out.buffer).setUint32(0, headBytes.length);
  out.set(headBytes, LENGTH_BYTES);
  out.set(bytes, LENGTH_BYTES + headBytes.length);
  return out;
}

export function unpackPicture(plain) {
  if (plain.length < LENGTH_BYTES) return null;
  const length = new DataView(plain.buffer, plain.byteOffset, plain.byteLength).getUint32(0);
  if (length > plain.length - LENGTH_BYTES) return null;
  try {
    // A view, not a copy: the plaintext is this picture's alone, and a copy of every picture of a
    // first sync is tens of megabytes more to allocate and collect.
    return { head: fromUtf8.decode(plain.subarray(LENGTH_BYTES, LENGTH_BYTES + length)), bytes: plain.subarray(LENGTH_BYTES + length) };
  } catch {
    return null;
  }
}
