/*
 * Turning sync on and bringing devices in, over a transport (logic/sync-replica.js describes it).
 * Each step gives { ok: true, ... } or the server's refusal { ok: false, code } (code 'offline' when
 * no answer came, 'keys' when words, link or record do not open the data key); none throws. The page
 * runs the same steps with its own questions between them (the sheet kept, the device made ready).
 *
 *   prepareSync       the first device makes the data key and the recovery sheet: `words`, the
 *                     `link` for its QR code, and the key record; nothing is sent yet
 *   sendEnable        then sends the key record and its sealed name: sync is on
 *   enableSync        both at once
 *   offerJoin         a device already in makes a one-time link for a new one
 *   keyByJoinOffer    the new device takes the data key by the link's fragment
 *   keyByRecovery     or opens the server's key record with the recovery secret
 *   enrollDevice      and, with the key, joins the account's devices
 *   joinByLink        keyByJoinOffer and enrollDevice
 *   recoverByWords    the status, keyByRecovery and enrollDevice
 *   prepareRecoverySheet  new words for a device in sync, not sent yet
 *   sendRecoverySheet new words replace the old ones (the old sheet stops working)
 *   newRecoverySheet  both at once
 *   removeDevice      takes a device out for good
 */
import {
  makeDataKey, makeJoinOffer, makeKeyRecord, makeRecoverySecret, openKeyRecord, recoveryLink, recoveryWords, sealLabel, takeJoinOffer
} from './sync-keys.js';

// The server's reply; { ok: false, code: 'offline' } when none came.
export async function askServer(transport, action, body = {}) {
  try {
    const reply = await transport.request(action, body);
    return reply && typeof reply === 'object' ? reply : { ok: false, code: 'server' };
  } catch {
    return { ok: false, code: 'offline' };
  }
}

const refusedKeys = { ok: false, code: 'keys' };

export async function prepareRecoverySheet({ dataKey, account, siteUrl }) {
  const secret = makeRecoverySecret();
  return { words: recoveryWords(secret), link: recoveryLink(siteUrl, secret), keys: await makeKeyRecord(dataKey, secret, account) };
}

export async function prepareSync({ account, siteUrl }) {
  const dataKey = makeDataKey();
  return { dataKey, ...await prepareRecoverySheet({ dataKey, account, siteUrl }) };
}

export async function sendEnable({ transport, account, device, label, prepared }) {
  const { dataKey, keys, words, link } = prepared;
  const reply = await askServer(transport, 'enable', { keys, label: await sealLabel(dataKey, account, device, label) });
  if (!reply.ok) return reply;
  return { ok: true, dataKey, words, link, series: typeof reply.series === 'string' ? reply.series : '' };
}

export async function enableSync({ transport, account, device, label, siteUrl }) {
  return sendEnable({ transport, account, device, label, prepared: await prepareSync({ account, siteUrl }) });
}

export async function enrollDevice({ transport, dataKey, account, device, label }) {
  const reply = await askServer(transport, 'enroll', { label: await sealLabel(dataKey, account, device, label) });
  return reply.ok ? { ok: true, dataKey, series: typeof reply.series === 'string' ? reply.series : '' } : reply;
}

export async function offerJoin({ transport, dataKey, account, siteUrl }) {
  const offer = await makeJoinOffer(dataKey, account, siteUrl);
  const reply = await askServer(transport, 'join_offer', { join: offer.join, wrapped: offer.wrapped });
  return reply.ok ? { ok: true, link: offer.link } : reply;
}

// `fragment` is what logic/sync-keys.js readSyncFragment read off a join link. The offer is taken
// from the server (and gone from there) even when its secret then fails to open it.
export async function keyByJoinOffer({ transport, account, fragment }) {
  const taken = await askServer(transport, 'join_take', { join: fragment.join });
  if (!taken.ok) return taken;
  const dataKey = await takeJoinOffer(taken.wrapped, fragment.secret, fragment.join, account);
  return dataKey ? { ok: true, dataKey } : refusedKeys;
}

// `status` is the server's answer to 'status'; `secret` from logic/sync-keys.js secretFromWords,
// or a recovery link's fragment.
export async function keyByRecovery({ status, account, secret }) {
  if (!status.enabled || typeof status.keys !== 'string') return { ok: false, code: 'not_enabled' };
  const dataKey = secret ? await openKeyRecord(status.keys, secret, account) : null;
  return dataKey ? { ok: true, dataKey } : refusedKeys;
}

export async function joinByLink({ transport, account, device, label, fragment }) {
  const key = await keyByJoinOffer({ transport, account, fragment });
  return key.ok ? enrollDevice({ transport, dataKey: key.dataKey, account, device, label }) : key;
}

export async function recoverByWords({ transport, account, device, label, secret }) {
  if (!secret) return refusedKeys;
  const status = await askServer(transport, 'status');
  if (!status.ok) return status;
  const key = await keyByRecovery({ status, account, secret });
  return key.ok ? enrollDevice({ transport, dataKey: key.dataKey, account, device, label }) : key;
}

export async function sendRecoverySheet({ transport, sheet }) {
  const reply = await askServer(transport, 'keys', { keys: sheet.keys });
  return reply.ok ? { ok: true, words: sheet.words, link: sheet.link } : reply;
}

export async function newRecoverySheet({ transport, dataKey, account, siteUrl }) {
  return sendRecoverySheet({ transport, sheet: await prepareRecoverySheet({ dataKey, account, siteUrl }) });
}

export function removeDevice({ transport, device }) {
  return askServer(transport, 'remove_device', { device });
}
