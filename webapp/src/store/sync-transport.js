/*
 * The sync server over HTTP, as logic/sync-replica.js uses it: JSON actions on POST /sync, blob
 * chunks as raw bytes on PUT and GET /sync/blob/<blob>/<index>, several first chunks at once with the
 * `chunks` action, each with the session's bearer token.
 * No page needed (node's fetch does). `session` is the token, or a function giving the current one.
 *
 * request(action, body) gives the server's JSON reply, a refusal included ({ ok: false, code });
 * a reply that is not JSON (a proxy's error page) reads as { ok: false, code: 'server' }, or code
 * 'busy' for status 429 or 503. When no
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
    // A proxy's own page for "busy" (429 too many, 503 unavailable) still means come back soon.
    const busy = response.status === 429 || response.status === 503;
    return { ok: false, code: busy ? 'busy' : 'server', status: response.status };
  }

  const blobUrl = (blob, index) => `${base}/blob/${encodeURIComponent(blob)}/${index}`;

  async function refusal(response, what) {
    const reply = await readJson(response);
    const error = new Error(`${what} refused: ${reply.code}`);
    error.reply = reply;
    return error;
  }

  async function readBytes(response) {
    try {
      return new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      throw new Offline(error);
    }
  }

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
      if (!response.ok) throw await refusal(response, 'chunk');
      return readBytes(response);
    },
    /*
     * The chunks named ({ blob, index }), in order, each as getChunk gives it, as many as the answer
     * held: a server stops early past its size for an answer. A server that does not know the
     * action refuses it with `bad_request`, as any refusal is thrown.
     */
    async getChunks(names) {
      const response = await send(base, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action: 'chunks', chunks: names }) }, CHUNK_TIMEOUT_MS);
      const type = response.headers.get('content-type') || '';
      if (!response.ok || !type.startsWith('application/octet-stream')) throw await refusal(response, 'chunks');
      const chunks = readFrames(await readBytes(response));
      if (!chunks || chunks.length === 0 || chunks.length > names.length) {
        const error = new Error('chunks: an answer of the wrong form');
        error.reply = { ok: false, code: 'server', status: response.status };
        throw error;
      }
      return chunks;
    }
  };
}

// Each frame: a length (4 bytes, big-endian) and that many bytes; length 0 for a chunk not stored.
// Null when the frames do not fill the answer exactly.
function readFrames(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const chunks = [];
  for (let at = 0; at < bytes.length;) {
    if (at + 4 > bytes.length) return null;
    const size = view.getUint32(at);
    at += 4;
    if (at + size > bytes.length) return null;
    chunks.push(size === 0 ? null : bytes.subarray(at, at + size));
    at += size;
  }
  return chunks;
}
