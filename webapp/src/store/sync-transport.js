/*
 * The sync server over HTTP, as logic/sync-replica.js uses it: JSON actions on POST /sync, blob
 * chunks as raw bytes on PUT and GET /sync/blob/<blob>/<index>, each with the session's bearer token.
 * No page needed (node's fetch does). `session` is the token, or a function giving the current one.
 *
 * request(action, body) gives the server's JSON reply, a refusal included ({ ok: false, code });
 * a reply that is not JSON (a proxy's error page) reads as { ok: false, code: 'server' }. When no
 * answer comes (no network, the server down, no answer in time) it throws an error with `offline`.
 */
const JSON_TIMEOUT_MS = 30 * 1000;
const CHUNK_TIMEOUT_MS = 120 * 1000;

class Offline extends Error {
  constructor(cause) {
    super('sync server not reached', { cause });
    this.offline = true;
  }
}

export function createSyncTransport({ apiUrl, session, fetch: fetchFn = globalThis.fetch }) {
  const base = new URL('/sync', apiUrl).href;
  const token = () => (typeof session === 'function' ? session() : session);

  async function send(url, init, timeout) {
    const headers = { Authorization: `Bearer ${token() || ''}`, ...(init.headers || {}) };
    try {
      return await fetchFn(url, { ...init, headers, signal: AbortSignal.timeout(timeout) });
    } catch (error) {
      throw new Offline(error);
    }
  }

  async function readJson(response) {
    let text;
    try {
      text = await response.text();
    } catch (error) {
      throw new Offline(error);
    }
    try {
      const reply = JSON.parse(text);
      if (reply !== null && typeof reply === 'object' && !Array.isArray(reply)) return reply;
    } catch { /* not JSON */ }
    return { ok: false, code: 'server', status: response.status };
  }

  const blobUrl = (blob, index) => `${base}/blob/${encodeURIComponent(blob)}/${index}`;

  return {
    async request(action, body = {}) {
      const response = await send(base, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ ...body, action }) }, JSON_TIMEOUT_MS);
      return readJson(response);
    },
    async putChunk(blob, index, bytes) {
      const response = await send(blobUrl(blob, index), { method: 'PUT', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes }, CHUNK_TIMEOUT_MS);
      return readJson(response);
    },
    // The chunk's bytes, or null when the server has none under that index.
    async getChunk(blob, index) {
      const response = await send(blobUrl(blob, index), { method: 'GET' }, CHUNK_TIMEOUT_MS);
      if (response.status === 404) return null;
      if (!response.ok) {
        const reply = await readJson(response);
        const error = new Error(`chunk refused: ${reply.code}`);
        error.reply = reply;
        throw error;
      }
      try {
        return new Uint8Array(await response.arrayBuffer());
      } catch (error) {
        throw new Offline(error);
      }
    }
  };
}
