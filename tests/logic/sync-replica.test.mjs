// The replica against the server's contract in memory: exchange, gaps, repeats and replays, the
// server going back to an older copy, the quota, an ended session, a removed device, snapshots
// and pictures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { makeDataKey } from '../../webapp/src/logic/sync-keys.js';
import { imageReference } from '../../webapp/src/logic/stored-images.js';
import { pictureBlobId, recordsAsGroup } from '../../webapp/src/logic/sync-replica.js';
import { packPicture, unpackPicture } from '../../webapp/src/logic/sync-envelope.js';
import { FETCH_AT_ONCE } from '../../webapp/src/logic/sync-blobs.js';
import { fakeSyncServer } from './lib/sync-server-fake.mjs';
import { makeHost, settle } from './lib/sync-host.mjs';

const START = Date.parse('2026-12-16T06:00:00Z');
const DOC = { settings: { language: 'bn' }, units: [{ id: 'U-1', unit: 'A-1', rent: 100 }], payments: [], tenants: [] };

const EMPTY = { settings: {}, units: [], payments: [], tenants: [] };

// An account with sync on and `count` devices enrolled: the first one enabled it with its data
// (in the first snapshot); the others start empty and take it.
async function account(count, { doc = DOC, server = fakeSyncServer(), wrap = (transport) => transport } = {}) {
  const dataKey = makeDataKey();
  let time = START;
  const now = () => (time += 1000);
  const hosts = [];
  for (let i = 0; i < count; i++) {
    const device = `D${i + 1}`;
    const transport = server.transportFor(device);
    const reply = await transport.request(i === 0 ? 'enable' : 'enroll', { keys: '{}', label: 'x' });
    assert.equal(reply.ok, true);
    hosts.push(makeHost({ account: server.account, device, dataKey, transport: wrap(transport, device), doc: i === 0 ? doc : EMPTY, now }));
    if (i === 0) assert.equal(await hosts[0].replica.makeSnapshot(hosts[0].doc, hosts[0].meta), true);
  }
  return { server, dataKey, hosts, now };
}

const setRent = (id, rent) => ({ ops: [{ op: 'set', collection: 'units', id, fields: { rent } }] });
const addUnit = (id) => ({ ops: [{ op: 'create', collection: 'units', id, fields: { unit: id, rent: 1 } }] });

test('changes and settings travel both ways; the status says when all is sent', async () => {
  const { hosts: [a, b] } = await account(2);
  await a.change(setRent('U-1', 200));
  assert.equal(a.replica.status().waiting, 1);
  await b.change({ ops: [], members: { settings: { language: 'en' } } });
  await b.change(addUnit('U-2'));
  await settle([a, b]);
  assert.deepEqual(a.doc, b.doc);
  assert.equal(a.doc.units.find((unit) => unit.id === 'U-1').rent, 200);
  assert.equal(a.doc.settings.language, 'en');
  assert.deepEqual(a.doc.units.map((unit) => unit.id), ['U-1', 'U-2']);
  for (const host of [a, b]) {
    const status = host.replica.status();
    assert.equal(status.state, 'synced');
    assert.equal(status.waiting, 0);
    assert.equal(typeof status.lastSynced, 'number');
  }
});

// A transport that lets a test rewrite what pull answers.
function pullRewriter() {
  const rewrites = new Map();
  const wrap = (transport, device) => ({
    ...transport,
    request: async (action, body) => {
      const reply = await transport.request(action, body);
      const rewrite = rewrites.get(device);
      return action === 'pull' && reply.ok && rewrite ? rewrite(reply) : reply;
    }
  });
  return { rewrites, wrap };
}

test('a gap stops the pull until the missing envelope comes; repeats and replays are skipped', async () => {
  const { rewrites, wrap } = pullRewriter();
  const { hosts: [a, b] } = await account(2, { wrap });
  for (const rent of [201, 202, 203]) await a.change(setRent('U-1', rent));
  await a.sync();
  // The second envelope goes missing on the way.
  rewrites.set('D2', (reply) => ({ ...reply, envelopes: reply.envelopes.filter((envelope) => envelope.seq !== 2) }));
  const stopped = await b.sync();
  assert.equal(stopped.state, 'waiting');
  assert.equal(stopped.problem, 'gap');
  assert.equal(b.doc.units[0].rent, 201, 'the first is applied, nothing after the gap');
  rewrites.delete('D2');
  assert.equal((await b.sync()).state, 'synced');
  assert.equal(b.doc.units[0].rent, 203);

  // Every envelope again, then an old one replayed later and one moved to another seq.
  await b.change(setRent('U-1', 300));
  await a.change({ ops: [{ op: 'create', collection: 'units', id: 'U-9', fields: { rent: 9 } }] });
  const rows = [];
  rewrites.set('D2', (reply) => {
    rows.push(...reply.envelopes);
    const first = reply.envelopes.find((envelope) => envelope.device === 'D1' && envelope.seq === 4);
    const end = reply.head.position;
    const replays = first ? [{ ...first, seq: 1, position: end + 1 }, { ...first, seq: 5, position: end + 2 }] : [];
    return { ...reply, envelopes: [...reply.envelopes, ...reply.envelopes, ...replays] };
  });
  await a.sync();
  const replayed = await b.sync();
  assert.equal(b.doc.units[0].rent, 300, 'the replay of rent 201 under seq 1 is skipped');
  assert.equal(replayed.problem, 'damaged', 'an envelope moved to another seq does not open');
  assert.ok(b.doc.units.some((unit) => unit.id === 'U-9'));
  rewrites.delete('D2');
  await settle([a, b]);
  assert.deepEqual(a.doc, b.doc);
});

test('the server going back to an older copy: devices read again and push what it lost', async () => {
  const { server, hosts: [a, b, c] } = await account(3);
  await a.change(setRent('U-1', 1));
  await settle([a, b, c]);
  const older = server.copy();
  await a.change(setRent('U-1', 2));
  await b.change(addUnit('U-2'));
  await c.change({ ops: [], members: { settings: { language: 'en' } } });
  await settle([a, b, c]);
  const head = server.rows.length;
  server.restore(older);
  // Meanwhile one device changes more, on the old copy.
  await c.change(addUnit('U-3'));
  await c.sync();
  await b.change(addUnit('U-4'));
  await b.sync();
  await settle([a, b, c]);
  assert.ok(server.resets > 0, 'a device whose position the server no longer holds was told to read again');
  for (const host of [a, b, c]) assert.equal(host.replica.status().state, 'synced', host.device);
  assert.deepEqual(a.doc, b.doc);
  assert.deepEqual(a.doc, c.doc);
  assert.equal(a.doc.units[0].rent, 2);
  assert.deepEqual(a.doc.units.map((unit) => unit.id), ['U-1', 'U-2', 'U-3', 'U-4']);
  assert.equal(a.doc.settings.language, 'en');
  assert.equal(server.rows.length, head + 2, 'every envelope stored once again');
});

test('a full account keeps the changes until the quota is raised', async () => {
  const { server, hosts: [a, b] } = await account(2);
  await a.change(setRent('U-1', 5));
  await a.sync();
  server.setQuota(server.used() + 100);
  await a.change(setRent('U-1', 6));
  const full = await a.sync();
  assert.equal(full.state, 'full');
  assert.equal(full.waiting, 1);
  assert.equal(full.used, server.used());
  server.setQuota(1 << 30);
  assert.equal((await a.sync()).state, 'synced');
  await b.sync();
  assert.equal(b.doc.units[0].rent, 6);
});

test('no answer, a lost answer, an ended session and a removed device', async () => {
  const { server, hosts: [a, b] } = await account(2);
  await b.sync();
  await a.change(setRent('U-1', 7));
  a.transport.faults.offline = true;
  assert.equal((await a.sync()).state, 'offline');
  a.transport.faults.offline = false;
  a.transport.faults.loseAnswers = true;
  assert.equal((await a.sync()).state, 'offline');
  a.transport.faults.loseAnswers = false;
  a.transport.faults.repeat = true;
  assert.equal((await a.sync()).state, 'synced');
  a.transport.faults.repeat = false;
  assert.equal(server.rows.length, 1, 'a push repeated or answered late is stored once');

  server.endSessions('D1');
  await a.change(setRent('U-1', 8));
  assert.equal((await a.sync()).state, 'session');
  a.transport.login();
  assert.equal((await a.sync()).state, 'synced');

  server.removeDevice('D2');
  const removed = await b.sync();
  assert.equal(removed.state, 'removed');
  b.transport.login();
  assert.equal((await b.sync()).state, 'removed', 'a removed device stays removed');
  assert.equal(b.doc.units[0].rent, 100, 'and takes nothing more');
});

test('a new device starts from the latest snapshot and keeps the records it joined with', async () => {
  const server = fakeSyncServer();
  const { hosts: [a], dataKey, now } = await account(1, { server });
  for (let i = 2; i <= 4; i++) await a.change(addUnit(`U-${i}`));
  await a.change({ ops: [], members: { settings: { language: 'en' } } });
  await a.sync();
  assert.equal(await a.replica.makeSnapshot(a.doc, a.meta), true);
  await a.change(setRent('U-1', 55));
  await a.sync();

  const transport = server.transportFor('D9');
  await transport.request('enroll', { label: 'new' });
  const own = { settings: {}, units: [{ id: 'U-OWN', unit: 'Z', rent: 3 }], payments: [], tenants: [] };
  const c = makeHost({ account: server.account, device: 'D9', dataKey, transport, doc: own, now });
  await c.change(recordsAsGroup(own, c.nextStamp));
  const pulledSince = [];
  const request = transport.request;
  transport.request = async (action, body) => {
    if (action === 'pull') pulledSince.push(body.since);
    return request(action, body);
  };
  assert.equal((await c.sync()).state, 'synced');
  transport.request = request;
  assert.equal(pulledSince[0], server.snapshot.position, 'pulls only what came after the snapshot');
  assert.ok(server.snapshot.position > 0);
  await a.sync();
  assert.deepEqual(c.doc, a.doc);
  assert.deepEqual(c.doc.units.map((unit) => unit.id).sort(), ['U-1', 'U-2', 'U-3', 'U-4', 'U-OWN']);
  assert.equal(c.doc.units.find((unit) => unit.id === 'U-1').rent, 55);
  assert.equal(c.doc.settings.language, 'en');
});

test('a device whose storage was cleared takes back its own changes and numbers new ones after them', async () => {
  const { server, hosts: [a, b], dataKey, now } = await account(2);
  await a.change(setRent('U-1', 11));
  await a.change(addUnit('U-2'));
  await settle([a, b]);
  // The same device, its data gone: it changes something before it syncs again.
  const again = makeHost({ account: server.account, device: 'D1', dataKey, transport: a.transport, doc: EMPTY, now });
  await again.change(addUnit('U-3'));
  assert.equal((await again.sync()).state, 'synced');
  await b.sync();
  assert.deepEqual(again.doc, b.doc);
  assert.deepEqual(b.doc.units.map((unit) => [unit.id, unit.rent]), [['U-1', 11], ['U-2', 1], ['U-3', 1]]);
  assert.deepEqual(server.rows.filter((row) => row.device === 'D1').map((row) => row.seq), [1, 2, 3]);
});

test('a change naming a picture goes only after the picture, which the other device then has', async () => {
  const { server, hosts: [a, b], dataKey, now } = await account(2);
  const bytes = new Uint8Array(700 * 1024).map((_, i) => (i * 7) % 256);
  a.storage.pictures.set('IMG-1', { head: 'data:image/jpeg;base64,', bytes });
  await a.change({ ops: [{ op: 'create', collection: 'tenants', id: 'T-1', fields: { name: 'Rahim', photo: imageReference('IMG-1') } }] });
  // The picture's second chunk is refused once: the envelope must wait.
  const put = a.transport.putChunk;
  let refusals = 1;
  a.transport.putChunk = async (blob, index, chunk) => (index === 1 && refusals-- > 0 ? { ok: false, code: 'busy' } : put(blob, index, chunk));
  const held = await a.sync();
  assert.equal(held.state, 'waiting');
  assert.equal(server.rows.length, 0);
  assert.equal((await a.sync()).state, 'synced');
  assert.equal(server.rows.length, 1);
  assert.equal((await b.sync()).state, 'synced');
  assert.deepEqual(b.storage.pictures.get('IMG-1'), { head: 'data:image/jpeg;base64,', bytes });
  assert.equal(b.doc.tenants[0].photo, imageReference('IMG-1'));
  // A device that starts from a snapshot takes the pictures the snapshot's records name.
  assert.equal(await b.replica.makeSnapshot(b.doc, b.meta), true);
  const transport = server.transportFor('D3');
  await transport.request('enroll', { label: 'x' });
  const c = makeHost({ account: server.account, device: 'D3', dataKey, transport, doc: EMPTY, now });
  assert.equal((await c.sync()).picturesMissing, 0);
  assert.deepEqual(c.storage.pictures.get('IMG-1'), { head: 'data:image/jpeg;base64,', bytes });
});

test('pictures come many to a request, and a chunk a request from a server that does not know how', async () => {
  for (const older of [false, true]) {
    const asked = { many: 0, one: 0 };
    const wrap = (transport, device) => (device === 'D1' ? transport : {
      ...transport,
      getChunk: (...args) => { asked.one += 1; return transport.getChunk(...args); },
      getChunks: async (names) => {
        asked.many += 1;
        if (older) throw Object.assign(new Error('refused'), { reply: { ok: false, code: 'bad_request', message: 'a / b' } });
        return transport.getChunks(names);
      }
    });
    const { hosts: [a, b] } = await account(2, { wrap });
    const keys = Array.from({ length: 30 }, (_, i) => `IMG-M${i}`);
    keys.forEach((key, i) => a.storage.pictures.set(key, { head: 'data:image/png;base64,', bytes: new Uint8Array(i === 3 ? 600 * 1024 : 100).fill(i) }));
    await a.change({ ops: keys.map((key, i) => ({ op: 'create', collection: 'tenants', id: `T-${i}`, fields: { photo: imageReference(key) } })) });
    assert.equal((await a.sync()).state, 'synced');
    assert.deepEqual([(await b.sync()).state, b.replica.status().picturesMissing], ['synced', 0]);
    for (const key of keys) assert.deepEqual(b.storage.pictures.get(key), a.storage.pictures.get(key), key);
    // Besides the snapshot's one chunk: 30 first chunks in two requests, and the large picture's
    // second chunk on its own. An older server refuses the two requests already under way, then
    // every chunk goes on its own.
    assert.deepEqual(asked, { many: 2, one: older ? 32 : 2 }, older ? 'older server' : 'this server');
  }
});

test('pictures go a few at once, never more', { timeout: 20000 }, async () => {
  const { hosts: [a, b] } = await account(2);
  const keys = Array.from({ length: 12 }, (_, i) => `IMG-U${i}`);
  for (const [i, key] of keys.entries()) a.storage.pictures.set(key, { head: 'data:image/png;base64,', bytes: new Uint8Array(50).fill(i) });
  await a.change({ ops: keys.map((key, i) => ({ op: 'create', collection: 'tenants', id: `T-${i}`, fields: { photo: imageReference(key) } })) });
  // Each upload waits until FETCH_AT_ONCE are out together: one at a time would never get through.
  const put = a.transport.putChunk;
  const waiting = [];
  let most = 0;
  a.transport.putChunk = (...args) => new Promise((resolve) => {
    waiting.push(() => resolve(put(...args)));
    most = Math.max(most, waiting.length);
    if (waiting.length === FETCH_AT_ONCE) for (const go of waiting.splice(0)) go();
  });
  assert.equal((await a.sync()).state, 'synced');
  assert.equal(most, FETCH_AT_ONCE);
  assert.equal((await b.sync()).picturesMissing, 0);
  for (const key of keys) assert.deepEqual(b.storage.pictures.get(key), a.storage.pictures.get(key), key);
});

test('a picture whose chunks come cut short, swapped or repeated does not open; whole, it does', async () => {
  const { server, hosts: [a, b] } = await account(2);
  const bytes = new Uint8Array(1100 * 1024).map((_, i) => (i * 13) % 256);
  a.storage.pictures.set('IMG-3', { head: 'data:image/jpeg;base64,', bytes });
  await a.change({ ops: [{ op: 'create', collection: 'tenants', id: 'T-3', fields: { photo: imageReference('IMG-3') } }] });
  assert.equal((await a.sync()).state, 'synced');
  const blob = await pictureBlobId(server.account, 'IMG-3');
  const stored = [0, 1, 2].map((index) => server.transportFor('D9').getChunk(blob, index));
  const chunks = await Promise.all(stored);
  assert.ok(chunks.every(Boolean), 'three chunks stored');
  const markedLast = chunks[1].slice();
  markedLast[0] ^= 1;
  const served = {
    'the last missing': [chunks[0], chunks[1], null],
    'the last two swapped': [chunks[0], chunks[2], chunks[1]],
    'the first repeated': [chunks[0], chunks[0], chunks[2]],
    'the middle marked as the last': [chunks[0], markedLast, null]
  };
  for (const [name, list] of Object.entries(served)) {
    b.transport.getChunk = async (asked, index) => (asked === blob && list[index] ? list[index].slice() : null);
    assert.equal(await b.replica.downloadBlob(blob), null, name);
  }
  b.transport.getChunk = async (asked, index) => (asked === blob && chunks[index] ? chunks[index].slice() : null);
  assert.deepEqual(unpackPicture(await b.replica.downloadBlob(blob)), { head: 'data:image/jpeg;base64,', bytes });
});

test('a busy server: the round waits, says when to come back, and goes on where it stopped', async () => {
  const { hosts: [a, b] } = await account(2);
  const keys = Array.from({ length: 12 }, (_, i) => `IMG-B${i}`);
  for (const key of keys) a.storage.pictures.set(key, { head: 'data:image/jpeg;base64,', bytes: new Uint8Array(2000).fill(keys.indexOf(key)) });
  await a.change({ ops: keys.map((key, i) => ({ op: 'create', collection: 'tenants', id: `T-${i}`, fields: { photo: imageReference(key) } })) });
  // The server lets a few chunks through, then answers busy (429 past the per-minute count, or 503).
  const busyAfter = (transport, method, allowed) => {
    const real = transport[method];
    const sent = [];
    transport[method] = async (blob, index, ...rest) => {
      if (sent.length >= allowed.count) {
        const error = new Error('refused');
        error.reply = { ok: false, code: 'busy', message: 'busy / busy' };
        if (method === 'getChunk') throw error;
        return error.reply;
      }
      sent.push(`${blob}/${index}`);
      return real(blob, index, ...rest);
    };
    return sent;
  };
  const allowedUp = { count: 5 };
  const put = busyAfter(a.transport, 'putChunk', allowedUp);
  const first = await a.sync();
  assert.deepEqual([first.state, first.problem, first.retryAfter, first.waiting], ['waiting', 'busy', 5000, 1]);
  assert.equal((await a.sync()).retryAfter, 10000, 'busy again: come back later');
  allowedUp.count = Infinity;
  assert.deepEqual([(await a.sync()).state, a.replica.status().retryAfter], ['synced', null]);
  assert.equal(new Set(put).size, put.length, 'no chunk sent twice');
  assert.equal(put.length, keys.length);

  // The snapshot's one chunk and four pictures come: the pictures asked for many at once are
  // answered with as many as the server lets through, as a server cuts a long answer short.
  const allowedDown = { count: 5 };
  const got = busyAfter(b.transport, 'getChunk', allowedDown);
  const getChunks = b.transport.getChunks;
  b.transport.getChunks = async (names) => {
    const room = allowedDown.count - got.length;
    if (room <= 0) throw Object.assign(new Error('refused'), { reply: { ok: false, code: 'busy', message: 'busy / busy' } });
    const given = names.slice(0, room);
    got.push(...given.map(({ blob, index }) => `${blob}/${index}`));
    return getChunks(given);
  };
  const stopped = await b.sync();
  assert.deepEqual([stopped.state, stopped.problem, stopped.retryAfter], ['waiting', 'busy', 5000]);
  assert.equal(stopped.picturesMissing, keys.length - 4, 'the pictures that came are kept');
  b.transport.faults.offline = true;
  assert.deepEqual([(await b.sync()).state, b.replica.status().retryAfter], ['offline', null], 'no answer at all is offline');
  b.transport.faults.offline = false;
  allowedDown.count = Infinity;
  const done = await b.sync();
  assert.deepEqual([done.state, done.picturesMissing], ['synced', 0]);
  assert.equal(new Set(got).size, got.length, 'no picture fetched twice');
  for (const key of keys) assert.deepEqual(b.storage.pictures.get(key), a.storage.pictures.get(key), key);
});

test('a snapshot whose upload met a busy server goes on under the same blob', async () => {
  const { server, hosts: [a] } = await account(1);
  // Notes that do not compress: a snapshot of two chunks.
  a.doc.units[0].note = randomBytes(900 * 1024).toString('base64');
  const put = a.transport.putChunk;
  const sent = [];
  let refuse = true;
  a.transport.putChunk = async (blob, index, bytes) => {
    if (index === 1 && refuse) return { ok: false, code: 'busy', message: 'busy / busy' };
    sent.push(`${blob}/${index}`);
    return put(blob, index, bytes);
  };
  assert.equal(await a.replica.makeSnapshot(a.doc, a.meta), false);
  assert.deepEqual([a.replica.status().state, a.replica.status().problem, a.replica.status().retryAfter], ['waiting', 'busy', 5000]);
  refuse = false;
  assert.equal(await a.replica.makeSnapshot(a.doc, a.meta), true);
  assert.equal(sent.length, 2, 'the first chunk is not sent again');
  assert.deepEqual(sent.map((name) => name.split('/')[0]), [server.snapshot.blob, server.snapshot.blob]);
  assert.equal(server.snapshot.chunks, 2);
});

test('a snapshot sends the pictures it names first, also one whose upload failed and was left', async () => {
  const { server, hosts: [a], dataKey, now } = await account(1);
  const picture = { head: 'data:image/png;base64,', bytes: new Uint8Array([137, 80, 78, 71, 1, 2, 3]) };
  a.storage.pictures.set('IMG-S', picture);
  a.doc.tenants.push({ id: 'T-S', photo: imageReference('IMG-S') });
  const put = a.transport.putChunk;
  a.transport.putChunk = async () => ({ ok: false, code: 'busy', message: 'busy / busy' });
  assert.equal(await a.replica.uploadBlob(await pictureBlobId(server.account, 'IMG-S'), packPicture(picture)), false);
  assert.equal(await a.replica.makeSnapshot(a.doc, a.meta), false, 'no snapshot names a picture the server lacks');
  a.transport.putChunk = put;
  assert.equal(await a.replica.makeSnapshot(a.doc, a.meta), true);
  const transport = server.transportFor('D7');
  await transport.request('enroll', { label: 'x' });
  const c = makeHost({ account: server.account, device: 'D7', dataKey, transport, doc: EMPTY, now });
  assert.equal((await c.sync()).picturesMissing, 0);
  assert.deepEqual(c.storage.pictures.get('IMG-S'), picture);
});
