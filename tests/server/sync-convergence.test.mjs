// Devices built from the page's sync modules, syncing through the real account server on loopback:
// random changes offline and online, requests dropped, repeated and sent again late, the server
// restarted and killed in the middle of a push, on SQLite and as two instances on one PostgreSQL.
// In the end every device holds the same document with every change kept. Also: a device clock ten
// minutes off, a device restored from the recovery words alone, a removed device, a password
// changed while a device was offline, and a quota reached and then raised.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import fc from 'fast-check';
import { SERVER_EXE } from './account-server.mjs';
import { startPostgres } from './postgres-cluster.mjs';
import { WEBAPP } from '../web/lib/app.mjs';
import { createSyncTransport } from '../../webapp/src/store/sync-transport.js';
import { enableSync, recoverByWords, removeDevice } from '../../webapp/src/logic/sync-setup.js';
import { sealLabel, secretFromWords } from '../../webapp/src/logic/sync-keys.js';
import { imageReference } from '../../webapp/src/logic/stored-images.js';
import { expectedState, intentArb, smallDocument } from '../logic/lib/operation-model.mjs';
import { makeHost, settle } from '../logic/lib/sync-host.mjs';

const MINUTE = 60 * 1000;
const TEST_COST = ['--argon2-ops', '1', '--argon2-mem-kib', '8'];

// A server on one port across restarts and kills; its own SQLite file unless `database` names
// a PostgreSQL shared with other instances. `extra` options apply from the next start.
async function restartableServer({ database = null } = {}) {
  const folder = await mkdtemp(join(tmpdir(), 'tovra-sync-'));
  let port = 0;
  let child = null;
  let ended = null;
  const server = {
    url: null,
    extra: [],
    async start() {
      child = spawn(SERVER_EXE, ['--listen', '127.0.0.1', '--port', String(port), '--database', database ?? join(folder, 'accounts.sqlite3'),
        '--webapp', WEBAPP, '--installer', join(folder, 'Setup.exe'), '--sync-requests-per-minute', '1000000', ...TEST_COST, ...server.extra],
      { stdio: ['ignore', 'pipe', 'pipe'] });
      let output = '';
      child.stderr.on('data', (chunk) => { output += chunk; });
      ended = new Promise((done) => child.on('exit', (code, signal) => done(signal || code)));
      server.url = await new Promise((found, failed) => {
        child.stdout.on('data', (chunk) => {
          output += chunk;
          const said = /listening on (\S+)\n/.exec(output);
          if (said) found(said[1]);
        });
        ended.then((code) => failed(new Error(`server ended at start (${code}): ${output}`)));
      });
      port = Number(new URL(server.url).port);
    },
    async stop(signal = 'SIGTERM') {
      if (!child) return;
      child.kill(signal);
      await ended;
      child = null;
    },
    async close() {
      await server.stop();
      await rm(folder, { recursive: true, force: true });
    }
  };
  await server.start();
  return server;
}

async function api(server, action, body) {
  const response = await fetch(`${server.url}/api.php`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action, ...body }) });
  return response.json();
}

let phones = 0;
// A new account, and a way to log each of its devices in and to change its password.
async function newAccount(server) {
  const phone = `0171${String(1000000 + ++phones).slice(-7)}`;
  const account = {
    password: 'bari-bhara-2026',
    async login(device) {
      const reply = await api(server, 'login', { phone, password: account.password, device_id: device });
      assert.equal(reply.ok, true, JSON.stringify(reply));
      return { account: reply.user.id, session: reply.session };
    },
    async changePassword(device, newPassword) {
      const reply = await api(server, 'change_password', { phone, password: account.password, device_id: device, new_password: newPassword });
      assert.equal(reply.ok, true, JSON.stringify(reply));
      const old = account.password;
      account.password = newPassword;
      return { session: reply.session, old };
    },
    tryLogin: (device, password) => api(server, 'login', { phone, password, device_id: device })
  };
  assert.equal((await api(server, 'register', { name: 'Landlord', phone, password: account.password, device_id: 'SETUP' })).ok, true);
  return account;
}

/*
 * A device's transport with faults in the way: `drop` sends nothing, `loseAnswer` sends and loses
 * the answer, `repeat` sends twice; `late` keeps a copy of a push or chunk and sends it again later
 * (after newer requests: out of order). `onPush` runs as a push leaves (to kill its server then).
 * Requests go to the instances in turn, as a balancer in front of several would send them.
 */
function faultyTransport(servers, session) {
  let turn = 0;
  const next = () => servers[turn++ % servers.length];
  const real = (server) => createSyncTransport({ apiUrl: `${server.url}/api.php`, session: () => session.token });
  const faults = { mode: 'none', late: [], onPush: null };
  const around = async (send, isWrite) => {
    const mode = faults.mode;
    if (mode === 'drop') throw Object.assign(new Error('dropped'), { offline: true });
    if (isWrite && mode === 'late') faults.late.push(send);
    if (mode === 'repeat') await send().catch(() => {});
    const answer = await send();
    if (mode === 'loseAnswer') throw Object.assign(new Error('answer lost'), { offline: true });
    return answer;
  };
  return {
    faults,
    // The copies kept back arrive now, after everything sent since.
    async sendLate() {
      for (const send of faults.late.splice(0)) await send().catch(() => {});
    },
    request(action, body) {
      const server = next();
      const send = () => real(server).request(action, body);
      if (action === 'push' && faults.onPush) {
        const hook = faults.onPush;
        faults.onPush = null;
        const sent = send();
        sent.catch(() => {});
        return hook(server).then(() => sent);
      }
      return around(send, action === 'push');
    },
    putChunk(blob, index, bytes) {
      const server = next();
      return around(() => real(server).putChunk(blob, index, bytes), true);
    },
    getChunk(blob, index) {
      const server = next();
      return around(() => real(server).getChunk(blob, index), false);
    },
    getChunks(names) {
      const server = next();
      return around(() => real(server).getChunks(names), false);
    }
  };
}

async function device(servers, account, name, dataKey, { doc = { settings: {} }, skew = 0 } = {}) {
  const login = await account.login(name);
  const session = { token: login.session };
  const transport = faultyTransport(servers, session);
  const host = makeHost({ account: login.account, device: name, dataKey, transport, doc, now: () => Date.now() + skew });
  host.session = session;
  host.accountId = login.account;
  return host;
}

// The first device turns sync on and leaves a snapshot; `count - 1` others enroll.
async function syncedDevices(servers, account, count, { skewSecond = 0 } = {}) {
  const first = await device(servers, account, 'D1', null, { doc: smallDocument() });
  const on = await enableSync({ transport: first.transport, account: first.accountId, device: 'D1', label: 'Office', siteUrl: servers[0].url });
  assert.equal(on.ok, true, JSON.stringify(on));
  const hosts = [await device(servers, account, 'D1', on.dataKey, { doc: smallDocument() })];
  assert.equal(await hosts[0].replica.makeSnapshot(hosts[0].doc, hosts[0].meta), true);
  for (let i = 2; i <= count; i++) {
    const host = await device(servers, account, `D${i}`, on.dataKey, { skew: i === 2 ? skewSecond : 0 });
    assert.equal((await host.transport.request('enroll', { label: await sealLabel(on.dataKey, host.accountId, host.device, 'x') })).ok, true);
    hosts.push(host);
  }
  return { hosts, on };
}

const stepArb = fc.oneof(
  { weight: 4, arbitrary: fc.record({ kind: fc.constant('change'), device: fc.nat(4), intent: intentArb }) },
  { weight: 4, arbitrary: fc.record({ kind: fc.constant('sync'), device: fc.nat(4), fault: fc.constantFrom('none', 'none', 'drop', 'loseAnswer', 'repeat', 'late') }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('late'), device: fc.nat(4) }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('restart'), server: fc.nat(1) }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('killMidPush'), device: fc.nat(4) }) }
);

// Random scenarios of three to five devices, one with its clock ten minutes off, through `servers`:
// in the end all hold the same document, with every change any of them made.
async function converge(servers, { numRuns, seed }) {
  const scenarios = fc.sample(fc.record({ devices: fc.integer({ min: 3, max: 5 }), steps: fc.array(stepArb, { minLength: 15, maxLength: 40 }) }), { numRuns, seed });
  for (const { devices, steps } of scenarios) {
    const account = await newAccount(servers[0]);
    const { hosts } = await syncedDevices(servers, account, devices, { skewSecond: 10 * MINUTE });
    for (const step of steps) {
      const host = hosts[(step.device ?? 0) % devices];
      if (step.kind === 'change') await host.change({ ops: [step.intent] });
      else if (step.kind === 'sync') {
        host.transport.faults.mode = step.fault;
        const status = await host.sync();
        host.transport.faults.mode = 'none';
        assert.ok(['synced', 'waiting', 'offline'].includes(status.state), `${status.state} ${status.problem}`);
      } else if (step.kind === 'late') await host.transport.sendLate();
      else if (step.kind === 'restart') {
        const server = servers[step.server % servers.length];
        await server.stop();
        await server.start();
      } else if (step.kind === 'killMidPush') {
        await host.change({ ops: [{ op: 'set', collection: 'units', id: 'U-1', fields: { note: `kill-${host.made.length}` } }] });
        host.transport.faults.onPush = async (server) => {
          await server.stop('SIGKILL');
          await server.start();
        };
        await host.sync();
      }
    }
    for (const host of hosts) await host.transport.sendLate();
    await settle(hosts, 8);
    for (const host of hosts) assert.equal(host.replica.status().state, 'synced', host.device);
    for (const host of hosts.slice(1)) assert.deepStrictEqual(host.doc, hosts[0].doc, host.device);
    const expected = expectedState(smallDocument(), hosts.flatMap((host) => host.made).flatMap((group) => group.ops));
    for (const name of ['units', 'leases', 'payments']) assert.deepStrictEqual(hosts[0].doc[name] ?? [], expected.doc[name] ?? [], name);
  }
}

test('devices through the real server, with faults, restarts and kills, end identical with every change kept', { timeout: 600000 }, async () => {
  const server = await restartableServer();
  try {
    await converge([server], { numRuns: 4, seed: 20261216 });
  } finally {
    await server.close();
  }
});

test('two server instances on one PostgreSQL serve the devices in turns, each restarted and killed, and they converge', { timeout: 600000 }, async () => {
  const postgres = await startPostgres();
  const servers = [];
  try {
    for (let i = 0; i < 2; i++) servers.push(await restartableServer({ database: postgres.url }));
    await converge(servers, { numRuns: 3, seed: 20261217 });
  } finally {
    for (const server of servers) await server.close();
    await postgres.close();
  }
});

test('a device restored from the recovery words alone, and a removed device', { timeout: 120000 }, async () => {
  const server = await restartableServer();
  try {
    const account = await newAccount(server);
    const { hosts: [a, b], on } = await syncedDevices([server], account, 2);
    await a.change({ ops: [{ op: 'set', collection: 'units', id: 'U-1', fields: { rent: 555 } }] });
    // A picture larger than one chunk, named by a tenant.
    const photo = { head: 'data:image/jpeg;base64,', bytes: new Uint8Array(700 * 1024).map((_, i) => (i * 31) % 256) };
    a.storage.pictures.set('IMG-1', photo);
    await a.change({ ops: [{ op: 'create', collection: 'tenants', id: 'T-1', fields: { name: 'Karim', photo: imageReference('IMG-1') } }] });
    await b.change({ ops: [{ op: 'create', collection: 'units', id: 'U-7', fields: { unit: 'B-7', rent: 7 } }] });
    await settle([a, b]);

    // Only the twelve words, as written on the sheet: a new device takes the data key and everything.
    const login = await account.login('D3');
    const session = { token: login.session };
    const transport = faultyTransport([server], session);
    const restored = await recoverByWords({ transport, account: login.account, device: 'D3', label: 'New', secret: secretFromWords(on.words.join('\n')) });
    assert.equal(restored.ok, true, JSON.stringify(restored));
    const c = makeHost({ account: login.account, device: 'D3', dataKey: restored.dataKey, transport, doc: { settings: {} }, now: Date.now });
    const status = await c.sync();
    assert.deepEqual([status.state, status.picturesMissing], ['synced', 0]);
    assert.deepStrictEqual(c.doc, a.doc);
    assert.deepStrictEqual(c.storage.pictures.get('IMG-1'), photo);

    // D2 is removed: it is told so, and its later changes reach no one.
    assert.equal((await removeDevice({ transport: a.transport, device: 'D2' })).ok, true);
    await b.change({ ops: [{ op: 'set', collection: 'units', id: 'U-1', fields: { rent: 1 } }] });
    // Its session ended with the removal; logged in again, it is told it was removed, for good.
    assert.equal((await b.sync()).state, 'session');
    b.session.token = (await account.login('D2')).session;
    assert.equal((await b.sync()).state, 'removed');
    assert.equal((await b.sync()).state, 'removed');
    await settle([a, c]);
    assert.equal(a.doc.units.find((unit) => unit.id === 'U-1').rent, 555);
    assert.deepStrictEqual(c.doc, a.doc);
  } finally {
    await server.close();
  }
});

test('a password changed while a device was offline, and a full account whose quota is raised', { timeout: 120000 }, async () => {
  const server = await restartableServer();
  try {
    const account = await newAccount(server);
    const { hosts: [a, b] } = await syncedDevices([server], account, 2);
    await settle([a, b]);

    // B works offline while A changes the password: B's session has ended when it comes back, and
    // what it did offline waits until it logs in with the new password.
    b.transport.faults.mode = 'drop';
    await b.change({ ops: [{ op: 'create', collection: 'units', id: 'U-OFF', fields: { unit: 'Offline', rent: 4200 } }] });
    assert.equal((await b.sync()).state, 'offline');
    const changed = await account.changePassword('D1', 'notun-password-2027');
    a.session.token = changed.session;
    b.transport.faults.mode = 'none';
    assert.equal((await b.sync()).state, 'session');
    assert.equal((await account.tryLogin('D2', changed.old)).ok, false);
    b.session.token = (await account.login('D2')).session;
    await settle([a, b]);
    assert.deepEqual([a.replica.status().state, b.replica.status().state], ['synced', 'synced']);
    assert.equal(a.doc.units.find((unit) => unit.id === 'U-OFF').rent, 4200);

    // Over the quota the server stores nothing: the device keeps the change and says storage is full
    // until the quota is raised, and then it goes, with nothing lost.
    server.extra = ['--sync-quota', '200000'];
    await server.stop();
    await server.start();
    const note = 'বাড়ি ভাড়া '.repeat(15000);
    await a.change({ ops: [{ op: 'set', collection: 'units', id: 'U-1', fields: { note } }] });
    assert.equal((await a.sync()).state, 'full');
    assert.equal((await a.sync()).state, 'full');
    assert.equal((await b.sync()).state, 'synced');
    assert.notEqual(b.doc.units.find((unit) => unit.id === 'U-1').note, note);
    server.extra = [];
    await server.stop();
    await server.start();
    await settle([a, b]);
    assert.deepEqual([a.replica.status().state, b.replica.status().state], ['synced', 'synced']);
    assert.equal(b.doc.units.find((unit) => unit.id === 'U-1').note, note);
    assert.deepStrictEqual(b.doc, a.doc);
  } finally {
    await server.close();
  }
});
