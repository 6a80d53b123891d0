// Devices built from the page's sync modules, syncing through the real account server on loopback:
// random changes offline and online, requests dropped, repeated and sent again late, the server
// restarted and killed in the middle of a push. In the end every device holds the same document
// with every change kept. Also: a device clock ten minutes off, a device restored from the
// recovery words alone, and a removed device.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import fc from 'fast-check';
import { SERVER_EXE } from './account-server.mjs';
import { WEBAPP } from '../web/lib/app.mjs';
import { createSyncTransport } from '../../webapp/src/store/sync-transport.js';
import { enableSync, recoverByWords, removeDevice } from '../../webapp/src/logic/sync-setup.js';
import { sealLabel, secretFromWords } from '../../webapp/src/logic/sync-keys.js';
import { imageReference } from '../../webapp/src/logic/stored-images.js';
import { expectedState, intentArb, smallDocument } from '../logic/lib/operation-model.mjs';
import { makeHost, settle } from '../logic/lib/sync-host.mjs';

const MINUTE = 60 * 1000;
const TEST_COST = ['--argon2-ops', '1', '--argon2-mem-kib', '8'];

// The server on one database and one port across restarts and kills.
async function restartableServer() {
  const folder = await mkdtemp(join(tmpdir(), 'tovra-sync-'));
  let port = 0;
  let child = null;
  let ended = null;
  const server = {
    url: null,
    async start() {
      child = spawn(SERVER_EXE, ['--listen', '127.0.0.1', '--port', String(port), '--database', join(folder, 'accounts.sqlite3'),
        '--webapp', WEBAPP, '--installer', join(folder, 'Setup.exe'), '--sync-requests-per-minute', '1000000', ...TEST_COST], { stdio: ['ignore', 'pipe', 'pipe'] });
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
// A new account, and a way to log each of its devices in.
async function newAccount(server) {
  const phone = `0171${String(1000000 + ++phones).slice(-7)}`;
  const password = 'bari-bhara-2026';
  assert.equal((await api(server, 'register', { name: 'Landlord', phone, password, device_id: 'SETUP' })).ok, true);
  return {
    async login(device) {
      const reply = await api(server, 'login', { phone, password, device_id: device });
      assert.equal(reply.ok, true, JSON.stringify(reply));
      return { account: reply.user.id, session: reply.session };
    }
  };
}

/*
 * A device's transport with faults in the way: `drop` sends nothing, `loseAnswer` sends and loses
 * the answer, `repeat` sends twice; `late` keeps a copy of a push or chunk and sends it again later
 * (after newer requests: out of order). `onPush` runs as a push leaves (to kill the server then).
 */
function faultyTransport(server, session) {
  const real = () => createSyncTransport({ apiUrl: `${server.url}/api.php`, session: () => session.token });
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
      const send = () => real().request(action, body);
      if (action === 'push' && faults.onPush) {
        const hook = faults.onPush;
        faults.onPush = null;
        const sent = send();
        sent.catch(() => {});
        return hook().then(() => sent);
      }
      return around(send, action === 'push');
    },
    putChunk: (blob, index, bytes) => around(() => real().putChunk(blob, index, bytes), true),
    getChunk: (blob, index) => around(() => real().getChunk(blob, index), false)
  };
}

async function device(server, account, name, dataKey, { doc = { settings: {} }, skew = 0 } = {}) {
  const login = await account.login(name);
  const session = { token: login.session };
  const transport = faultyTransport(server, session);
  const host = makeHost({ account: login.account, device: name, dataKey, transport, doc, now: () => Date.now() + skew });
  host.session = session;
  host.accountId = login.account;
  return host;
}

const stepArb = fc.oneof(
  { weight: 4, arbitrary: fc.record({ kind: fc.constant('change'), device: fc.nat(4), intent: intentArb }) },
  { weight: 4, arbitrary: fc.record({ kind: fc.constant('sync'), device: fc.nat(4), fault: fc.constantFrom('none', 'none', 'drop', 'loseAnswer', 'repeat', 'late') }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('late'), device: fc.nat(4) }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('restart') }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('killMidPush'), device: fc.nat(4) }) }
);

test('devices through the real server, with faults, restarts and kills, end identical with every change kept', { timeout: 600000 }, async () => {
  const server = await restartableServer();
  try {
    const scenarios = fc.sample(fc.record({ devices: fc.integer({ min: 3, max: 5 }), steps: fc.array(stepArb, { minLength: 15, maxLength: 40 }) }), { numRuns: 4, seed: 20261216 });
    for (const { devices, steps } of scenarios) {
      const account = await newAccount(server);
      const first = await device(server, account, 'D1', null, { doc: smallDocument() });
      const on = await enableSync({ transport: first.transport, account: first.accountId, device: 'D1', label: 'Office', siteUrl: server.url });
      assert.equal(on.ok, true, JSON.stringify(on));
      const hosts = [await device(server, account, 'D1', on.dataKey, { doc: smallDocument() })];
      assert.equal(await hosts[0].replica.makeSnapshot(hosts[0].doc, hosts[0].meta), true);
      for (let i = 2; i <= devices; i++) {
        // One device's clock is ten minutes off.
        const host = await device(server, account, `D${i}`, on.dataKey, { skew: i === 2 ? 10 * MINUTE : 0 });
        assert.equal((await host.transport.request('enroll', { label: await sealLabel(on.dataKey, host.accountId, host.device, 'x') })).ok, true);
        hosts.push(host);
      }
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
          await server.stop();
          await server.start();
        } else if (step.kind === 'killMidPush') {
          await host.change({ ops: [{ op: 'set', collection: 'units', id: 'U-1', fields: { note: `kill-${host.made.length}` } }] });
          host.transport.faults.onPush = async () => {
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
  } finally {
    await server.close();
  }
});

test('a device restored from the recovery words alone, and a removed device', { timeout: 120000 }, async () => {
  const server = await restartableServer();
  try {
    const account = await newAccount(server);
    const setup = await device(server, account, 'D1', null);
    const on = await enableSync({ transport: setup.transport, account: setup.accountId, device: 'D1', label: 'Office', siteUrl: server.url });
    assert.equal(on.ok, true);
    const a = await device(server, account, 'D1', on.dataKey, { doc: smallDocument() });
    assert.equal(await a.replica.makeSnapshot(a.doc, a.meta), true);
    const b = await device(server, account, 'D2', on.dataKey);
    assert.equal((await b.transport.request('enroll', { label: await sealLabel(on.dataKey, b.accountId, 'D2', 'x') })).ok, true);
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
    const transport = faultyTransport(server, session);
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
