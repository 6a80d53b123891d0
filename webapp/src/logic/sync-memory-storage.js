/*
 * The replica's storage (logic/sync-replica.js names what it holds) in memory: for node and tests.
 * Values are copied in and out, as a database would, so the replica never shares an object with it.
 */
export function memoryStorage({ pictures = new Map() } = {}) {
  let state = null;
  const envelopes = new Map();
  return {
    pictures,
    async loadState() { return state === null ? null : structuredClone(state); },
    async saveState(next) { state = structuredClone(next); },
    async keepEnvelope(envelope) { envelopes.set(envelope.seq, structuredClone(envelope)); },
    async envelopesFrom(seq) {
      return [...envelopes.keys()].filter((kept) => kept >= seq).sort((a, b) => a - b).map((kept) => structuredClone(envelopes.get(kept)));
    },
    async readPicture(key) { return pictures.has(key) ? structuredClone(pictures.get(key)) : null; },
    async writePicture(key, picture) { pictures.set(key, structuredClone(picture)); }
  };
}
