// The replica against the server's contract in memory: exchange, gaps, repeats and replays, the
// server going back to an older copy, the quota, an ended session, a removed device, snapshots
// and pictures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeDataKey } from '../../webapp/src/logic/sync-keys.js';
import { imageReference } from '../../webapp/src/logic/stored-images.js';
import { recordsAsGroup } from '../../webapp/src/logic/sync-replica.js';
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
    const replays = first ? [{ ...first, seq: 1, position: first.position }, { ...first, seq: 5, position: first.position }] : [];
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
  await settle([a, b, c]);
  for (const host of [a, b, c]) assert.equal(host.replica.status().state, 'synced', host.device);
  assert.deepEqual(a.doc, b.doc);
  assert.deepEqual(a.doc, c.doc);
  assert.equal(a.doc.units[0].rent, 2);
  assert.deepEqual(a.doc.units.map((unit) => unit.id), ['U-1', 'U-2', 'U-3']);
  assert.equal(a.doc.settings.language, 'en');
  assert.equal(server.rows.length, head + 1, 'every envelope stored once again');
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

test('a change naming a picture goes only after the picture, which the other device then has', async () => {
  const { server, hosts: [a, b] } = await account(2);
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
});
