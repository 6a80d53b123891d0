/*
 * The keys of end-to-end encrypted sync. WebCrypto does every cryptographic step (HKDF-SHA256,
 * AES-256-GCM); @scure/bip39 turns the recovery secret into words and back.
 *
 *   data key      32 random bytes; seals every envelope, picture and snapshot. Made by the first
 *                 device, kept on each device, never sent unwrapped.
 *   recovery      16 random bytes, shown as 12 English words and as the link <site>/#recover=<secret>.
 *                 It wraps the data key into the key record the server keeps for the account.
 *   join offer    a one-time secret J in the link <site>/#join=<join id>.<J>: the new device takes the
 *                 wrapped data key from the server by the join id and unwraps it with J.
 *   label         a device's name, sealed with the data key so the server cannot read it.
 *
 * Byte values are Uint8Array; texts sent to the server are base64 (padded), secrets in links
 * base64url without padding. Every opening gives null when it fails (wrong words, a damaged or
 * foreign record), never throws.
 */
import { entropyToMnemonic, mnemonicToEntropy, validateMnemonic } from '@scure/bip39';
import { wordlist } from '@scure/bip39/wordlists/english.js';
import { base64ToBytes, bytesToBase64 } from './base64.js';

const IV_BYTES = 12;
const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder('utf-8', { fatal: true });

export function randomBytes(count) {
  return globalThis.crypto.getRandomValues(new Uint8Array(count));
}

export const makeDataKey = () => randomBytes(32);
export const makeRecoverySecret = () => randomBytes(16);

export function toBase64Url(bytes) {
  return bytesToBase64(bytes).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Bytes of base64url text (no padding), or null when it is not that.
export function fromBase64Url(text) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4);
  try { return base64ToBytes(padded); } catch { return null; }
}

// Bytes of standard base64 text, or null.
export function fromBase64(text) {
  if (typeof text !== 'string' || text.length % 4 !== 0 || !/^[A-Za-z0-9+/]*={0,2}$/.test(text)) return null;
  try { return base64ToBytes(text); } catch { return null; }
}

// ---- AES-256-GCM with a random IV; sealed = iv || ciphertext || tag ----

const aesKeys = new WeakMap();

// The AES-GCM key of raw key bytes (each byte array imported once).
export async function aesKeyOf(raw) {
  if (raw instanceof CryptoKey) return raw;
  let key = aesKeys.get(raw);
  if (!key) {
    key = await globalThis.crypto.subtle.importKey('raw', raw, { name: 'AES-GCM' }, false, ['encrypt', 'decrypt']);
    aesKeys.set(raw, key);
  }
  return key;
}

export async function seal(key, plain, aad) {
  const iv = randomBytes(IV_BYTES);
  const sealed = await globalThis.crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: aad }, await aesKeyOf(key), plain);
  const out = new Uint8Array(IV_BYTES + sealed.byteLength);
  out.set(iv, 0);
  out.set(new Uint8Array(sealed), IV_BYTES);
  return out;
}

// The plaintext, or null when the bytes, the key or the additional data do not match.
export async function open(key, sealed, aad) {
  if (!(sealed instanceof Uint8Array) || sealed.length < IV_BYTES + 16) return null;
  try {
    const plain = await globalThis.crypto.subtle.decrypt({ name: 'AES-GCM', iv: sealed.subarray(0, IV_BYTES), additionalData: aad },
      await aesKeyOf(key), sealed.subarray(IV_BYTES));
    return new Uint8Array(plain);
  } catch {
    return null;
  }
}

// HKDF-SHA256(secret, salt, info) as an AES-256-GCM key.
async function wrapKey(secret, salt, info) {
  const base = await globalThis.crypto.subtle.importKey('raw', secret, 'HKDF', false, ['deriveKey']);
  return globalThis.crypto.subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: utf8.encode(salt), info: utf8.encode(info) },
    base, { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}

const isKeyBytes = (bytes, length) => bytes instanceof Uint8Array && bytes.length === length;

// ---- recovery words and links ----

// The 12 words of a recovery secret, as a list.
export function recoveryWords(secret) {
  return entropyToMnemonic(secret, wordlist).split(' ');
}

/*
 * The secret of typed or pasted words, or null when they are not 12 valid words. Case, extra blanks,
 * line breaks, commas and the numbers of a printed sheet ("1. apple 2. bread") are all taken.
 */
export function secretFromWords(text) {
  if (typeof text !== 'string') return null;
  const words = text.normalize('NFKD').toLowerCase().split(/[\s,;]+/)
    .map((word) => word.replace(/^\d+[.):]?/, '')).filter((word) => word !== '');
  if (words.length !== 12) return null;
  const phrase = words.join(' ');
  if (!validateMnemonic(phrase, wordlist)) return null;
  return mnemonicToEntropy(phrase, wordlist);
}

// The page's address with `fragment` in place of any it had.
function linkTo(siteUrl, fragment) {
  const url = new URL(siteUrl);
  url.hash = '';
  let base = url.href;
  if (url.pathname === '/' && !base.endsWith('/')) base += '/';
  return `${base}#${fragment}`;
}

export function recoveryLink(siteUrl, secret) {
  return linkTo(siteUrl, `recover=${toBase64Url(secret)}`);
}

const JOIN_ID = /^[0-9a-f]{32}$/;

/*
 * What the page's address fragment ("#recover=..." or "#join=<id>.<secret>") asks for:
 * { kind: 'recover', secret } or { kind: 'join', join, secret }, or null for anything else.
 */
export function readSyncFragment(hash) {
  if (typeof hash !== 'string') return null;
  const text = hash.startsWith('#') ? hash.slice(1) : hash;
  const recover = /^recover=([A-Za-z0-9_-]+)$/.exec(text);
  if (recover) {
    const secret = fromBase64Url(recover[1]);
    return isKeyBytes(secret, 16) ? { kind: 'recover', secret } : null;
  }
  const join = /^join=([0-9a-f]{32})\.([A-Za-z0-9_-]+)$/.exec(text);
  if (join) {
    const secret = fromBase64Url(join[2]);
    return isKeyBytes(secret, 16) ? { kind: 'join', join: join[1], secret } : null;
  }
  return null;
}

// ---- the key record the server keeps ----

const recoveryAad = (account) => utf8.encode(`tovra-recovery|${account}`);

// The key record (JSON text, opaque to the server) that the recovery secret opens.
export async function makeKeyRecord(dataKey, secret, account) {
  const wrap = await wrapKey(secret, 'tovra-recovery-v1', account);
  const sealed = await seal(wrap, dataKey, recoveryAad(account));
  return JSON.stringify({ v: 1, recovery: bytesToBase64(sealed) });
}

// The data key in a key record (text or parsed), or null for wrong words or a damaged record.
export async function openKeyRecord(record, secret, account) {
  if (!isKeyBytes(secret, 16) || typeof account !== 'string') return null;
  let parsed = record;
  if (typeof record === 'string') {
    try { parsed = JSON.parse(record); } catch { return null; }
  }
  if (!parsed || parsed.v !== 1) return null;
  const sealed = fromBase64(parsed.recovery);
  if (!sealed) return null;
  const wrap = await wrapKey(secret, 'tovra-recovery-v1', account);
  const dataKey = await open(wrap, sealed, recoveryAad(account));
  return isKeyBytes(dataKey, 32) ? dataKey : null;
}

// ---- joining a device by link ----

const joinAad = (account, join) => utf8.encode(`tovra-join|${account}|${join}`);

const toHex = (bytes) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');

/*
 * An offer for a new device: `join` and `wrapped` go to the server (`join_offer`), `link` to the QR
 * code; the link's secret never reaches the server.
 */
export async function makeJoinOffer(dataKey, account, siteUrl) {
  const join = toHex(randomBytes(16));
  const secret = randomBytes(16);
  const wrap = await wrapKey(secret, 'tovra-join-v1', account);
  const wrapped = bytesToBase64(await seal(wrap, dataKey, joinAad(account, join)));
  return { join, wrapped, link: linkTo(siteUrl, `join=${join}.${toBase64Url(secret)}`) };
}

// The data key of a taken offer, or null.
export async function takeJoinOffer(wrapped, secret, join, account) {
  if (!isKeyBytes(secret, 16) || typeof join !== 'string' || !JOIN_ID.test(join) || typeof account !== 'string') return null;
  const sealed = fromBase64(wrapped);
  if (!sealed) return null;
  const wrap = await wrapKey(secret, 'tovra-join-v1', account);
  const dataKey = await open(wrap, sealed, joinAad(account, join));
  return isKeyBytes(dataKey, 32) ? dataKey : null;
}

// ---- device labels ----

const labelAad = (account, device) => utf8.encode(`tovra-label|${account}|${device}`);

export async function sealLabel(dataKey, account, device, label) {
  return bytesToBase64(await seal(dataKey, utf8.encode(String(label)), labelAad(account, device)));
}

// The label's text, or null.
export async function openLabel(dataKey, account, device, sealed) {
  const bytes = fromBase64(sealed);
  if (!bytes) return null;
  const plain = await open(dataKey, bytes, labelAad(account, device));
  if (!plain) return null;
  try { return fromUtf8.decode(plain); } catch { return null; }
}
