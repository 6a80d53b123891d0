/*
 * Encrypted blobs (pictures, snapshots) over the sync transport (logic/sync-replica.js describes
 * it): cut into sealed chunks and uploaded so that an upload cut short goes on with the chunks the
 * server lacks, and fetched and opened, several at once when the count is known.
 *
 *   const blobs = createBlobTransfer({ account, dataKey, transport, ask, refused, offline, progress });
 *   await blobs.upload(blob, bytes)        { blob, size, chunks }
 *   await blobs.download(blob, count)      the plaintext, or null when not all there or it does not open
 *   await blobs.downloadEach(list, each)   every blob of the list, calling each(blob, plaintext or null)
 *                                          as it comes; many small ones to a request
 *
 * `ask(action, body)` gives the server's JSON reply; `refused(reply)` and `offline()` make what is
 * thrown for a refusal and for no answer; `progress({ done, total } | null)` follows a transfer.
 */
import { mapAtMost } from './bounded-parallel.js';
import { isPlainRecord } from './values.js';
import { cutIntoChunks, joinChunks, openChunk, sealChunk } from './sync-envelope.js';

// Requests for pictures (and a snapshot's chunks) out at once, fetching or sending: a few keep the
// server's two sync workers busy while each answer is opened. The server queues at most 4 requests
// of one network and answers "busy" past that: one place is left for the page's own requests (a
// picture shown) and another device.
export const FETCH_AT_ONCE = 3;
// The server keeps at most this many chunks under one blob.
const MAX_CHUNKS = 65536;
// First chunks asked for in one request: about a megabyte of pictures, within the server's answer.
export const FIRST_CHUNKS_ASKED = 24;

// The blobs whose first chunks are asked for in one request each.
export function firstChunkGroups(list) {
  const groups = [];
  for (let at = 0; at < list.length; at += FIRST_CHUNKS_ASKED) groups.push(list.slice(at, at + FIRST_CHUNKS_ASKED));
  return groups;
}

export function createBlobTransfer({ account, dataKey, transport, ask, refused, offline, progress }) {
  async function upload(blob, bytes) {
    const chunks = cutIntoChunks(bytes);
    const count = chunks.length;
    const have = await ask('blob_have', { blob });
    if (!have.ok) throw refused(have);
    const stored = new Set(Array.isArray(have.chunks) ? have.chunks : []);
    if (!have.complete) {
      progress({ done: stored.size, total: count });
      for (let index = 0; index < count; index++) {
        if (stored.has(index)) continue;
        const sealed = await sealChunk(dataKey, { account, blob, index, last: index === count - 1 }, chunks[index]);
        let reply;
        try {
          reply = await transport.putChunk(blob, index, sealed);
        } catch {
          throw offline();
        }
        // A chunk whose answer was lost is already there; chunks never change under one blob id.
        if (!reply?.ok && reply?.code !== 'seq_taken') throw refused(reply);
        stored.add(index);
        progress({ done: stored.size, total: count });
      }
      const done = await ask('blob_done', { blob, count });
      if (!done.ok) throw refused(done);
    }
    progress(null);
    return { blob, size: bytes.length, chunks: count };
  }

  // What is thrown for an error of the transport: a refusal (busy, session...) is no sign of being offline.
  const failure = (error) => (isPlainRecord(error?.reply) ? refused(error.reply) : offline());

  async function sealedChunk(blob, index) {
    try {
      return await transport.getChunk(blob, index);
    } catch (error) {
      throw failure(error);
    }
  }

  // { bytes, last } of one chunk, or null when the server has none there or it does not open.
  async function fetchChunk(blob, index) {
    const sealed = await sealedChunk(blob, index);
    return sealed && openChunk(dataKey, { account, blob, index }, sealed);
  }

  // The rest of a blob whose first `parts` came, chunk by chunk until one opens as the last.
  async function downloadFrom(blob, parts) {
    for (let index = parts.length; index < MAX_CHUNKS; index++) {
      const chunk = await fetchChunk(blob, index);
      if (!chunk) return null;
      parts.push(chunk.bytes);
      if (chunk.last) return joinChunks(parts);
    }
    return null;
  }

  // Servers from before the `chunks` action refuse it as a bad request: they get one GET a chunk.
  let askManyAtOnce = typeof transport.getChunks === 'function';

  async function firstChunks(list) {
    if (askManyAtOnce) {
      try {
        return await transport.getChunks(list.map((blob) => ({ blob, index: 0 })));
      } catch (error) {
        if (error?.reply?.code !== 'bad_request') throw failure(error);
        askManyAtOnce = false;
      }
    }
    return [await sealedChunk(list[0], 0)];
  }

  async function downloadEach(list, each) {
    await mapAtMost(firstChunkGroups(list), FETCH_AT_ONCE, async (group) => {
      for (let rest = group; rest.length;) {
        const sealed = await firstChunks(rest);
        for (const [at, bytes] of sealed.entries()) {
          const blob = rest[at];
          const chunk = bytes && await openChunk(dataKey, { account, blob, index: 0 }, bytes);
          await each(blob, !chunk ? null : chunk.last ? chunk.bytes : await downloadFrom(blob, [chunk.bytes]));
        }
        rest = rest.slice(sealed.length);
      }
    });
  }

  /*
   * Chunks are read from 0 until one opens as the last; with `count` known (a snapshot's record
   * names it), they are fetched several at once and must end exactly there.
   */
  async function download(blob, count = null) {
    if (Number.isSafeInteger(count) && count > 1 && count <= MAX_CHUNKS) {
      let done = 0;
      progress({ done, total: count });
      const indexes = Array.from({ length: count }, (_, index) => index);
      const chunks = await mapAtMost(indexes, FETCH_AT_ONCE, async (index) => {
        const chunk = await fetchChunk(blob, index);
        progress({ done: ++done, total: count });
        return chunk;
      });
      progress(null);
      const whole = chunks.every((chunk, index) => chunk && chunk.last === (index === count - 1));
      return whole ? joinChunks(chunks.map((chunk) => chunk.bytes)) : null;
    }
    return downloadFrom(blob, []);
  }

  return { upload, download, downloadEach };
}
