// The login kept on this device (localStorage): who logged in, from which device, and the server's
// session token that sync requests carry. A record kept before sync has no token: it still opens the
// shell, and sync asks to log in again.
import { AUTHKEY, readKey, removeKey, writeKey } from './local-keys.js';

export function readSession() {
  try {
    const record = JSON.parse(readKey(AUTHKEY));
    return record && typeof record === 'object' && !Array.isArray(record) ? record : null;
  } catch (e) {
    return null;
  }
}

export function writeSession(record) {
  return writeKey(AUTHKEY, JSON.stringify(record));
}

export function forgetSession() {
  removeKey(AUTHKEY);
}

// The token of the last online login, or null.
export function sessionToken() {
  const record = readSession();
  return record && typeof record.session === 'string' && record.session !== '' ? record.session : null;
}

// The account's public id (the login answer's `user.id`), or null.
export function sessionAccount() {
  const record = readSession();
  const user = record && record.user;
  return user && typeof user.id === 'string' && user.id !== '' ? user.id : null;
}

// A new token from the server (a password change) replaces the kept one; a refused one is dropped.
export function keepSessionToken(token) {
  const record = readSession();
  if (!record) return false;
  if (typeof token === 'string' && token !== '') record.session = token;
  else delete record.session;
  return writeSession(record);
}
