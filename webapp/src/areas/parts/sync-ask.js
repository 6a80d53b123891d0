// Asking the sync server outside the engine's rounds (turning sync on, joining, the devices list),
// and saying what went wrong in the page's language, or as the server words it.
import { tr } from '../../logic/language.js';
import { askServer } from '../../logic/sync-setup.js';
import { transport } from '../../ui/sync-runner.js';

export const OFFLINE_TEXT = ['সার্ভারে পৌঁছানো যাচ্ছে না। ইন্টারনেট সংযোগ দেখে আবার চেষ্টা করুন।', 'The server cannot be reached. Check the internet connection and try again.'];
export const SESSION_TEXT = ['সিঙ্কের জন্য আবার লগইন করুন (লগআউট করে ইন্টারনেট সংযোগসহ লগইন)।', 'Log in again for sync (log out, then log in with the internet on).'];

// The server's reply, { ok: false, code: 'offline' } when none came.
export const ask = (action, body = {}) => askServer(transport, action, body);

// What a refusal means to the landlord: offline and log-in-again in our words, the rest as the server says.
export function refusal(reply, fallback) {
  if (reply.code === 'offline') return tr(...OFFLINE_TEXT);
  if (reply.code === 'session') return tr(...SESSION_TEXT);
  const message = typeof reply.message === 'string' && reply.message !== '' ? reply.message : null;
  return message || tr(...fallback);
}
