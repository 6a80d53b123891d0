// The first sync of a large document to a new device, through the real server (SQLite) on loopback,
// by replicas made of the web application's own sync modules with storage in memory. Device A turns
// sync on and uploads its pictures and the snapshot (not timed); then a new device joins by link
// and runs its first round, which takes the snapshot and every picture (timed). Reference in the
// same run: a plain download of the same bytes from the same server, unencrypted, a GET for each
// chunk (a file each for the pictures), one at a time. Goal: the first sync within 1.5x of that.
// Also printed, to show what is left beyond the requests themselves: the same raw chunks fetched
// three GETs at once, and asked for as the sync asks (many to a request, a few requests at once).
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startAccountServer } from '../tests/server/account-server.mjs';
import { makeHost } from '../tests/logic/lib/sync-host.mjs';
import { cloneSeed } from '../webapp/src/logic/seed.js';
import { imageReference } from '../webapp/src/logic/stored-images.js';
import { readSyncFragment } from '../webapp/src/logic/sync-keys.js';
import { packPicture } from '../webapp/src/logic/sync-envelope.js';
import { pictureBlobId } from '../webapp/src/logic/sync-replica.js';
import { FETCH_AT_ONCE, FIRST_CHUNKS_ASKED, firstChunkGroups } from '../webapp/src/logic/sync-blobs.js';
import { mapAtMost } from '../webapp/src/logic/bounded-parallel.js';
import { enableSync, joinByLink, offerJoin } from '../webapp/src/logic/sync-setup.js';
import { createSyncTransport } from '../webapp/src/store/sync-transport.js';
import { largeDocument } from './lib/large-document.mjs';
import { accountWithDevices, logIn } from './lib/sync-accounts.mjs';

// BENCH_QUICK=1 (make test): a small document and a few pictures, one round, to show it still runs.
const QUICK = Boolean(process.env.BENCH_QUICK);
const ROUNDS = QUICK ? 1 : 3;
const PICTURES = QUICK ? 40 : 900;
const RECORDS = QUICK ? 800 : 0;   // records kept per collection, 0 for all
const GOAL = 1.5;
const PHONE = '01711000001';

const mb = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
const ms = (value) => `${value.toFixed(0)} ms`;
const now = () => Date.now();

// Pictures of realistic JPEG sizes (30-80 KB): random bytes compress no better than a photo does.
function makePictures(count) {
  const pictures = new Map();
  for (let i = 0; i < count; i++) {
    const bytes = new Uint8Array(randomBytes(30000 + (i * 7919) % 50001));
    bytes.set([0xff, 0xd8, 0xff, 0xe0]);
    bytes.set([0xff, 0xd9], bytes.length - 2);
    pictures.set(`bench-${String(i).padStart(4, '0')}`, { head: 'data:image/jpeg;base64,', bytes });
  }
  return pictures;
}

function makeDocument(pictureKeys) {
  const doc = largeDocument(cloneSeed());
  if (RECORDS > 0) for (const name of Object.keys(doc)) if (Array.isArray(doc[name])) doc[name] = doc[name].slice(0, RECORDS);
  pictureKeys.forEach((key, i) => { doc.tenants[i % doc.tenants.length].photo = imageReference(key); });
  return doc;
}

// A transport over a fetch that counts requests and bytes each way, and the sizes of chunks fetched.
function countedTransport(apiUrl, session) {
  const counts = { requests: 0, up: 0, down: 0, chunks: [], firstPictureAt: null, waited: 0 };
  let inFlight = 0;
  let outSince = 0;
  const counted = async (url, init = {}) => {
    // Time with at least one request out (requests may overlap).
    if (inFlight++ === 0) outSince = performance.now();
    let response;
    try {
      response = await fetch(url, init);
    } finally {
      if (--inFlight === 0) counts.waited += performance.now() - outSince;
    }
    const length = Number(response.headers.get('content-length'));
    assert.ok(Number.isSafeInteger(length), 'the server gives every answer a length');
    counts.requests += 1;
    counts.up += typeof init.body === 'string' ? Buffer.byteLength(init.body) : init.body?.byteLength || 0;
    counts.down += length;
    return response;
  };
  const transport = createSyncTransport({ apiUrl, session, fetch: counted });
  // Pictures travel under ids of their own ("img-..."): the first asked for ends the snapshot's part.
  const asked = (blob) => {
    if (counts.firstPictureAt === null && blob.startsWith('img-')) counts.firstPictureAt = performance.now();
  };
  const kept = (chunk) => { if (chunk) counts.chunks.push(chunk.length); };
  return {
    counts,
    transport: {
      ...transport,
      async getChunk(blob, index) {
        asked(blob);
        const chunk = await transport.getChunk(blob, index);
        kept(chunk);
        return chunk;
      },
      async getChunks(names) {
        asked(names[0].blob);
        const chunks = await transport.getChunks(names);
        chunks.forEach(kept);
        return chunks;
      }
    }
  };
}

// Device A: turns sync on with the document and its pictures, sends the pictures, then the snapshot.
async function firstDevice(apiUrl, siteUrl, account, session, doc, pictures) {
  const { transport } = countedTransport(apiUrl, session);
  const enabled = await enableSync({ transport, account, device: 'DEV-A', label: 'Office PC', siteUrl });
  assert.equal(enabled.ok, true, `enable: ${enabled.code}`);
  const host = makeHost({ account, device: 'DEV-A', dataKey: enabled.dataKey, transport, doc, now });
  for (const [key, picture] of pictures) host.storage.pictures.set(key, picture);
  assert.equal((await host.sync()).state, 'synced');
  // As the page does: the pictures the document names go before the snapshot that names them.
  for (const [key, picture] of pictures) {
    assert.equal(await host.replica.uploadBlob(await pictureBlobId(account, key), packPicture(picture)), true);
  }
  assert.equal(await host.replica.makeSnapshot(host.doc, host.meta), true);
  return { host, dataKey: enabled.dataKey, transport };
}

// A new device joins by a link from A and runs its first round; gives its time and what it moved.
async function firstSync({ apiUrl, siteUrl, account, a, round, pictures }) {
  const device = `DEV-B${round}`;
  const { counts, transport } = countedTransport(apiUrl, await logIn(apiUrl, PHONE, device));
  const offer = await offerJoin({ transport: a.transport, dataKey: a.dataKey, account, siteUrl });
  assert.equal(offer.ok, true);
  const joined = await joinByLink({ transport, account, device, label: `Phone ${round}`, fragment: readSyncFragment(new URL(offer.link).hash) });
  assert.equal(joined.ok, true, `join: ${joined.code}`);
  const host = makeHost({ account, device, dataKey: joined.dataKey, transport, doc: { settings: {}, units: [], payments: [], tenants: [] }, now });
  const before = { ...counts };
  counts.chunks = [];
  counts.firstPictureAt = null;
  const started = performance.now();
  const status = await host.sync();
  const took = performance.now() - started;
  assert.equal(status.state, 'synced', `first sync ended ${status.state} (${status.problem})`);
  assert.equal(status.picturesMissing, 0);
  assert.ok(JSON.stringify(host.doc) === JSON.stringify(a.host.doc), 'the new device holds the first device\'s document');
  for (const [key, picture] of pictures) assert.deepEqual(host.storage.pictures.get(key), picture, `picture ${key}`);
  return {
    took,
    snapshotPart: (counts.firstPictureAt ?? started + took) - started,
    waited: counts.waited - before.waited,
    requests: counts.requests - before.requests,
    up: counts.up - before.up,
    down: counts.down - before.down,
    chunks: counts.chunks
  };
}

// The reference: chunks of the given sizes stored raw (unencrypted) under the account, a blob each.
async function storeRaw(transport, sizes) {
  const blobs = [];
  for (const [index, size] of sizes.entries()) {
    const blob = `raw-${index}`;
    const reply = await transport.putChunk(blob, 0, new Uint8Array(randomBytes(size)));
    assert.equal(reply.ok, true, `raw chunk: ${reply.code}`);
    blobs.push(blob);
  }
  return blobs;
}

// Fetched back with a GET each, `atOnce` at a time; or `grouped` as the sync asks for pictures.
async function rawDownload(apiUrl, session, blobs, { atOnce = 1, grouped = false } = {}) {
  const { counts, transport } = countedTransport(apiUrl, session);
  const started = performance.now();
  if (grouped) {
    await mapAtMost(firstChunkGroups(blobs), FETCH_AT_ONCE, async (group) => {
      for (let rest = group; rest.length;) {
        const chunks = await transport.getChunks(rest.map((blob) => ({ blob, index: 0 })));
        assert.ok(chunks.every(Boolean));
        rest = rest.slice(chunks.length);
      }
    });
  } else {
    await mapAtMost(blobs, atOnce, async (blob) => assert.ok(await transport.getChunk(blob, 0)));
  }
  return { took: performance.now() - started, requests: counts.requests, down: counts.down };
}

async function main() {
  const build = process.env.BENCH_BUILD || 'build/release';
  await promisify(execFile)('cmake', ['--build', build, '--target', 'tovra-account-server']);
  // The request limit per address is lifted: what is timed is the work of a first sync, not the
  // limit (which the report below compares with the requests it took).
  const server = await startAccountServer({ exe: join(build, 'server/tovra-account-server'), args: ['--sync-requests-per-minute', '1000000'] });
  try {
    const apiUrl = `${server.url}/api.php`;
    const siteUrl = `${server.url}/`;
    const pictures = makePictures(PICTURES);
    const doc = makeDocument([...pictures.keys()]);
    const text = JSON.stringify(doc).length;
    const pictureBytes = [...pictures.values()].reduce((sum, picture) => sum + picture.bytes.length, 0);
    const { account, sessions } = await accountWithDevices(apiUrl, PHONE, ['DEV-A', 'DEV-REF']);
    const a = await firstDevice(apiUrl, siteUrl, account, sessions['DEV-A'], doc, pictures);

    let best = null;
    let rawBest = null;
    let rawAtOnceBest = null;
    let rawGroupedBest = null;
    let blobs = null;
    for (let round = 0; round < ROUNDS; round++) {
      const sync = await firstSync({ apiUrl, siteUrl, account, a, round, pictures });
      blobs ??= await storeRaw(a.transport, sync.chunks);
      const raw = await rawDownload(apiUrl, sessions['DEV-REF'], blobs);
      assert.equal(raw.down, sync.chunks.reduce((sum, size) => sum + size, 0));
      if (!best || sync.took < best.took) best = sync;
      if (!rawBest || raw.took < rawBest.took) rawBest = raw;
      const rawAtOnce = await rawDownload(apiUrl, sessions['DEV-REF'], blobs, { atOnce: FETCH_AT_ONCE });
      if (!rawAtOnceBest || rawAtOnce.took < rawAtOnceBest.took) rawAtOnceBest = rawAtOnce;
      const rawGrouped = await rawDownload(apiUrl, sessions['DEV-REF'], blobs, { grouped: true });
      if (!rawGroupedBest || rawGrouped.took < rawGroupedBest.took) rawGroupedBest = rawGrouped;
    }
    const chunkBytes = best.chunks.reduce((sum, size) => sum + size, 0);
    console.log(`first sync of a large document to a new device, over loopback (SQLite); best of ${ROUNDS} round(s), taking turns`);
    console.log(`  document ${(text / 1e6).toFixed(2)} M characters of JSON (${doc.payments.length} payments, ${doc.tenants.length} tenants), `
      + `${pictures.size} pictures of ${mb(pictureBytes)}`);
    console.log(`  ${'first sync (snapshot + every picture, sealed)'.padEnd(48)} ${ms(best.took).padStart(9)}   ${best.requests} requests, `
      + `${mb(best.down)} down (${mb(chunkBytes)} in ${best.chunks.length} chunks), ${mb(best.up)} up`);
    console.log(`  ${'  of it the snapshot (fetch, unpack, apply)'.padEnd(48)} ${ms(best.snapshotPart).padStart(9)}   `
      + `then ${pictures.size} pictures, up to ${FIRST_CHUNKS_ASKED} to a request, a few requests at once`);
    console.log(`  ${'  of it waiting for the server\'s answers'.padEnd(48)} ${ms(best.waited).padStart(9)}   `
      + `(until the headers of the answers, overlaps counted once)`);
    console.log(`  ${'the same chunk sizes, raw GETs one at a time'.padEnd(48)} ${ms(rawBest.took).padStart(9)}   ${rawBest.requests} requests, `
      + `${mb(rawBest.down)} down`);
    console.log(`  ${`the same chunk sizes, raw GETs ${FETCH_AT_ONCE} at once`.padEnd(48)} ${ms(rawAtOnceBest.took).padStart(9)}   `
      + `(for comparison: ${(best.took / rawAtOnceBest.took).toFixed(2)}x of it)`);
    console.log(`  ${'the same chunks raw, asked for as the sync asks'.padEnd(48)} ${ms(rawGroupedBest.took).padStart(9)}   `
      + `${rawGroupedBest.requests} requests (for comparison: ${(best.took / rawGroupedBest.took).toFixed(2)}x of it)`);
    const ratio = best.took / rawBest.took;
    console.log(`${'first sync / raw download:'.padEnd(28)} ${ratio.toFixed(2)}x   goal within ${GOAL}x: ${ratio <= GOAL ? 'met' : 'NOT met'}`);
    console.log(`  (by default a live session may make 6,000 sync requests a minute per account; this first sync made ${best.requests})`);
  } finally {
    await server.close();
  }
}

await main();
