/*
 * Turning sync on and bringing devices in, over a transport (logic/sync-replica.js describes it).
 * Each step gives { ok: true, ... } or the server's refusal { ok: false, code } (code 'offline' when
 * no answer came, 'keys' when words, link or record do not open the data key); none throws.
 *
 *   enableSync        the first device: makes the data key and the recovery secret, and sends the
 *                     key record; the landlord writes down `words` (or keeps the `link`'s QR code)
 *   offerJoin         a device already in makes a one-time link for a new one
 *   joinByLink        the new device takes the data key by the link's fragment, then enrolls
 *   recoverByWords    a device with only the recovery words (or link secret) takes the data key, then enrolls
 *   newRecoverySheet  new words replace the old ones (the old sheet stops working)
 *   removeDevice      takes a device out for good
 */
import {
  makeDataKey, makeJoinOffer, makeKeyRecord, makeRecoverySecret, openKeyRecord, recoveryLink, recoveryWords, sealLabel, takeJoinOffer
} from './sync-keys.js';

async function ask(transport, action, body) {
  try {
    const reply = await transport.request(action, body);
    return reply && typeof reply === 'object' ? reply : { ok: false, code: 'server' };
  } catch {
    return { ok: false, code: 'offline' };
  }
}

const refusedKeys = { ok: false, code: 'keys' };

async function recoverySheet(dataKey, account, siteUrl) {
  const secret = makeRecoverySecret();
  return { secret, words: recoveryWords(secret), link: recoveryLink(siteUrl, secret), keys: await makeKeyRecord(dataKey, secret, account) };
}

export async function enableSync({ transport, account, device, label, siteUrl }) {
  const dataKey = makeDataKey();
  const sheet = await recoverySheet(dataKey, account, siteUrl);
  const reply = await ask(transport, 'enable', { keys: sheet.keys, label: await sealLabel(dataKey, account, device, label) });
  if (!reply.ok) return reply;
  return { ok: true, dataKey, words: sheet.words, link: sheet.link, series: typeof reply.series === 'string' ? reply.series : '' };
}

async function enroll(transport, dataKey, account, device, label) {
  const reply = await ask(transport, 'enroll', { label: await sealLabel(dataKey, account, device, label) });
  return reply.ok ? { ok: true, dataKey, series: reply.series } : reply;
}

export async function offerJoin({ transport, dataKey, account, siteUrl }) {
  const offer = await makeJoinOffer(dataKey, account, siteUrl);
  const reply = await ask(transport, 'join_offer', { join: offer.join, wrapped: offer.wrapped });
  return reply.ok ? { ok: true, link: offer.link } : reply;
}

// `fragment` is what logic/sync-keys.js readSyncFragment read off a join link.
export async function joinByLink({ transport, account, device, label, fragment }) {
  const taken = await ask(transport, 'join_take', { join: fragment.join });
  if (!taken.ok) return taken;
  const dataKey = await takeJoinOffer(taken.wrapped, fragment.secret, fragment.join, account);
  return dataKey ? enroll(transport, dataKey, account, device, label) : refusedKeys;
}

// `secret` from logic/sync-keys.js secretFromWords, or a recovery link's fragment.
export async function recoverByWords({ transport, account, device, label, secret }) {
  if (!secret) return refusedKeys;
  const status = await ask(transport, 'status', {});
  if (!status.ok) return status;
  if (!status.enabled || typeof status.keys !== 'string') return { ok: false, code: 'not_enabled' };
  const dataKey = await openKeyRecord(status.keys, secret, account);
  return dataKey ? enroll(transport, dataKey, account, device, label) : refusedKeys;
}

export async function newRecoverySheet({ transport, dataKey, account, siteUrl }) {
  const sheet = await recoverySheet(dataKey, account, siteUrl);
  const reply = await ask(transport, 'keys', { keys: sheet.keys });
  return reply.ok ? { ok: true, words: sheet.words, link: sheet.link } : reply;
}

export function removeDevice({ transport, device }) {
  return ask(transport, 'remove_device', { device });
}
