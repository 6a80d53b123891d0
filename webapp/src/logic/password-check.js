/*
 * Logging in again without the account server. After an online login the device keeps, per phone
 * number, a verifier of the password: a slow salted hash (PBKDF2 with SHA-256 through WebCrypto),
 * never the password. The iteration count is kept with each verifier, so raising ITERATIONS later
 * leaves the verifiers already kept working until their next online login replaces them.
 * Passwords are taken in Unicode normal form C, as the server takes them, so that one character
 * typed as different code points (U+09DF, or U+09AF U+09BC) matches; a verifier kept before that
 * (without `form`) is checked against the password as typed.
 */
import { normalisePhone } from './phone.js';
import { base64ToBytes, bytesToBase64 } from './base64.js';

export const ITERATIONS = 600000;
export const PASSWORD_FORM = 'NFC';
const SALT_BYTES = 16;
const HASH_BITS = 256;

// Verdicts of an offline check.
export const OFFLINE_MATCH = 'match';
export const OFFLINE_MISMATCH = 'mismatch';
export const OFFLINE_UNKNOWN = 'unknown';

// The number a verifier is kept under: the stored form of a mobile number, so that Bengali digits,
// blanks, dashes and the country code do not matter; text that is no mobile number stays as typed.
export function phoneKey(typed) {
  const { phone } = normalisePhone(typed);
  return phone || String(typed).trim();
}


export async function deriveHash(password, salt, iterations) {
  const subtle = globalThis.crypto.subtle;
  const key = await subtle.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations }, key, HASH_BITS);
  return new Uint8Array(bits);
}

// Looks at every byte whatever differs, so the time taken tells nothing about where two hashes part.
export function sameBytes(a, b) {
  let difference = a.length ^ b.length;
  const length = Math.max(a.length, b.length);
  for (let i = 0; i < length; i++) difference |= (a[i] | 0) ^ (b[i] | 0);
  return difference === 0;
}

export async function makeVerifier(typedPhone, password, user, iterations = ITERATIONS) {
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const hash = await deriveHash(password.normalize(PASSWORD_FORM), salt, iterations);
  return { phone: phoneKey(typedPhone), user, iterations, salt: bytesToBase64(salt), hash: bytesToBase64(hash), form: PASSWORD_FORM };
}

// The salt and hash of a verifier as kept, or null when it was damaged and cannot decide anything.
function readable(verifier) {
  if (!verifier || typeof verifier !== 'object' || !verifier.user || typeof verifier.user !== 'object') return null;
  if (!Number.isSafeInteger(verifier.iterations) || verifier.iterations < 1) return null;
  try {
    return { salt: base64ToBytes(verifier.salt), hash: base64ToBytes(verifier.hash) };
  } catch (e) {
    return null;
  }
}

// The kept verifiers with this one in place of any earlier one of the same phone.
export function withVerifier(verifiers, verifier) {
  return { ...verifiers, [verifier.phone]: verifier };
}

// { verdict, user }: the user of the verifier when the password matches it.
export async function checkOffline(verifiers, typedPhone, password) {
  const key = phoneKey(typedPhone);
  const verifier = verifiers && Object.hasOwn(verifiers, key) ? verifiers[key] : null;
  const kept = readable(verifier);
  if (!kept) return { verdict: OFFLINE_UNKNOWN };
  const typed = verifier.form === PASSWORD_FORM ? password.normalize(PASSWORD_FORM) : password;
  const hash = await deriveHash(typed, kept.salt, verifier.iterations);
  return sameBytes(hash, kept.hash) ? { verdict: OFFLINE_MATCH, user: verifier.user } : { verdict: OFFLINE_MISMATCH };
}
