// Bytes and base64 text, both ways, in pieces small enough for String.fromCharCode's argument list.
const PIECE = 0x8000;

export function bytesToBase64(bytes) {
  let binary = '';
  for (let at = 0; at < bytes.length; at += PIECE) binary += String.fromCharCode.apply(null, bytes.subarray(at, at + PIECE));
  return btoa(binary);
}

export function base64ToBytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// Canonical text only: what encoding its bytes again gives back character for character. Checked
// without decoding: whole groups of four, and no stray bits in the last character before padding.
export function isCanonicalBase64(text) {
  if (text.length % 4 !== 0 || !/^[A-Za-z0-9+/]*={0,2}$/.test(text)) return false;
  const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
  if (padding === 0) return true;
  const last = ALPHABET.indexOf(text[text.length - padding - 1]);
  return padding === 2 ? last % 16 === 0 : last % 4 === 0;
}
