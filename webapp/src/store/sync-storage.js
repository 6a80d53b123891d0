/*
 * What the sync engine keeps (logic/sync-replica.js names it), on IndexedDB beside the document:
 * its state and this device's sealed envelopes in the stores of store/database.js, the pictures in
 * the picture store the document's pictures live in.
 */
import { keepSyncEnvelope, readPicture, readSyncValue, storePicture, syncEnvelopesFrom, writeSyncValues } from './database.js';
import { takeFetchedPicture } from './pictures.js';

// The MIME type a data URL's head names ("data:image/jpeg;base64,").
function typeOf(head) {
  const match = /^data:([^;,]*)/.exec(typeof head === 'string' ? head : '');
  return match ? match[1] : '';
}

export async function pictureBytes(key) {
  const record = await readPicture(key);
  if (!record || !(record.blob instanceof Blob)) return null;
  return { head: record.head, bytes: new Uint8Array(await record.blob.arrayBuffer()) };
}

// A picture from another device, stored and shown from now on.
export async function keepPicture(key, { head, bytes }) {
  const record = { head, blob: new Blob([bytes], { type: typeOf(head) }) };
  await storePicture(key, record);
  takeFetchedPicture(key, record);
}

export const syncStorage = {
  loadState: async () => (await readSyncValue('state')) || null,
  saveState: (state) => writeSyncValues([['state', state]]),
  keepEnvelope: (envelope) => keepSyncEnvelope(envelope),
  envelopesFrom: (seq) => syncEnvelopesFrom(seq),
  readPicture: (key) => pictureBytes(key),
  writePicture: (key, picture) => keepPicture(key, picture)
};
