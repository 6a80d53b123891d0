/*
 * The clients of bench/sync-load.bench.sh: simulated accounts, each behind an address of its own
 * (X-Real-IP; the servers trust loopback as their proxy), spread over the server instances. Each
 * registers, logs in for a session and turns sync on; then all push and pull at once for a bounded
 * time, each in turn: a push of 1 to 3 envelopes of the engine's size classes, then a pull of what
 * came since its cursor. Afterwards the same rows, grouped as they were pushed, go into a table of
 * the same shape by psql on as many connections as there are instances, one transaction per push.
 * Without pause, a pull's time is mostly its place in the queue of 200 (200 / the answers per
 * second), so a last round paces each account to one round a second and times the pulls there.
 *
 *   node bench/lib/sync-load.mjs ROUNDS SECONDS ACCOUNTS PSQL_URL SERVER_URL:PID [SERVER_URL:PID ...]
 */
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { accountWithDevices } from './sync-accounts.mjs';

const [rounds, seconds, accounts, psqlUrl, ...servers] = process.argv.slice(2);
const ROUNDS = Number(rounds);
const SECONDS = Number(seconds);
const ACCOUNTS = Number(accounts);
const INSTANCES = servers.map((entry) => {
  const at = entry.lastIndexOf(':');
  return { url: entry.slice(0, at), pid: Number(entry.slice(at + 1)) };
});
const SETUP_AT_ONCE = 8;
// The envelope data sizes the engine sends (size class + 12-byte IV), most changes small.
const SIZES = [524, 524, 524, 524, 524, 2060, 2060, 8204];
// A busy server is asked again a little later, as a device's next round would, only sooner.
const RETRY_MS = 100;
// The paced round: every account syncs once in this long.
const PACE_MS = 1000;
// No answer within this long is a fault, never a hang.
const ANSWER_MS = 30 * 1000;

const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
};

// Some sealed-looking data of each size to take from (the server sees only base64 of that size).
const POOL = new Map(SIZES.map((size) => [size, Array.from({ length: 16 }, () => randomBytes(size).toString('base64'))]));

async function inBatches(count, atOnce, work) {
  let next = 0;
  const workers = Array.from({ length: atOnce }, async () => {
    while (next < count) await work(next++);
  });
  await Promise.all(workers);
}

function client(index) {
  const instance = INSTANCES[index % INSTANCES.length];
  const address = `10.${Math.floor(index / 250) % 250}.${index % 250}.7`;
  const device = `DEV-L${String(index).padStart(4, '0')}`;
  return { index, instance, address, device, session: null, seq: 0, cursor: { position: 0, chain: '' }, stamp: 1765900000000 + index };
}

// The server's JSON answer and its HTTP status; a refusal is an answer too. node:http with kept
// connections costs these clients less processor time than fetch, which the servers share. Each
// round has connections of its own: one the server closed while idle is never sent on again.
let agent = new http.Agent({ keepAlive: true });

function sync(user, body) {
  const text = JSON.stringify(body);
  return new Promise((done, failed) => {
    const request = http.request(`${user.instance.url}/sync`, {
      method: 'POST',
      agent,
      timeout: ANSWER_MS,
      headers: {
        'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text), Authorization: `Bearer ${user.session}`,
        'X-Real-IP': user.address
      }
    }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => {
        try {
          done({ status: response.statusCode, reply: JSON.parse(Buffer.concat(parts).toString('utf8')) });
        } catch (error) {
          failed(error);
        }
      });
      response.on('error', failed);
    });
    request.on('timeout', () => request.destroy(new Error('no answer in time')));
    request.on('error', failed);
    request.end(text);
  });
}

async function setUp(user) {
  const phone = `0171${String(2000000 + user.index).padStart(7, '0')}`;
  const apiUrl = `${user.instance.url}/api.php`;
  const { sessions } = await accountWithDevices(apiUrl, phone, [user.device], { 'X-Real-IP': user.address });
  user.session = sessions[user.device];
  const label = randomBytes(60).toString('base64');
  const { reply } = await sync(user, { action: 'enable', keys: JSON.stringify({ v: 1, recovery: randomBytes(60).toString('base64') }), label });
  assert.equal(reply.ok, true, `enable: ${JSON.stringify(reply)}`);
}

const wait = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));
const busy = (status, reply) => status === 503 || status === 429 || reply.code === 'busy';

// Each account pushes then pulls, again and again until `until`: at once with no pause (`period`
// 0: the servers' most), or one round every `period` ms, the accounts' rounds spread over it.
async function load(users, until, period = 0) {
  const result = { stored: 0, pushes: [], pushTimes: [], pullTimes: [], busy: 0 };
  await Promise.all(users.map(async (user) => {
    let turn = user.index;
    let due = performance.now() + (period * user.index) / users.length;
    while (performance.now() < until) {
      if (period) {
        await wait(Math.max(0, due - performance.now()));
        due += period;
        if (performance.now() >= until) break;
      }
      const count = 1 + (turn % 3);
      const envelopes = Array.from({ length: count }, (_, i) => {
        const size = SIZES[(turn + i) % SIZES.length];
        user.stamp += 1000;
        return { seq: user.seq + 1 + i, stamp: `${String(user.stamp).padStart(15, '0')}-00000-${user.device}`, v: 1, data: POOL.get(size)[(turn + i) % 16] };
      });
      turn += 1;
      let started = performance.now();
      const pushed = await sync(user, { action: 'push', envelopes });
      if (busy(pushed.status, pushed.reply)) { result.busy += 1; await wait(RETRY_MS); continue; }
      assert.equal(pushed.reply.ok, true, `push: ${JSON.stringify(pushed.reply)}`);
      assert.equal(pushed.reply.stored, count);
      result.pushTimes.push(performance.now() - started);
      result.stored += count;
      result.pushes.push({ device: user.device, first: user.seq + 1, count });
      user.seq += count;
      started = performance.now();
      const pulled = await sync(user, { action: 'pull', since: user.cursor.position, chain: user.cursor.chain });
      if (busy(pulled.status, pulled.reply)) { result.busy += 1; await wait(RETRY_MS); continue; }
      assert.equal(pulled.reply.ok, true, `pull: ${JSON.stringify(pulled.reply)}`);
      result.pullTimes.push(performance.now() - started);
      const last = pulled.reply.envelopes.at(-1);
      if (last) user.cursor = { position: last.position, chain: last.chain };
    }
  }));
  return result;
}

// Seconds of processor time a process has used (user and system).
function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

// VmHWM and VmRSS of a process, in MB.
function memoryOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
  return { peak: kib('VmHWM') / 1024, now: kib('VmRSS') / 1024 };
}

function psql(sql, { capture = false } = {}) {
  return new Promise((done, failed) => {
    const child = spawn('psql', ['-X', '-q', '-v', 'ON_ERROR_STOP=1', '-d', psqlUrl, '-f', '-'], { stdio: ['pipe', capture ? 'pipe' : 'ignore', 'pipe'] });
    let out = '';
    let errors = '';
    if (capture) child.stdout.on('data', (chunk) => { out += chunk; });
    child.stderr.on('data', (chunk) => { errors += chunk; });
    child.on('error', failed);
    child.on('exit', (code) => (code === 0 ? done(out) : failed(new Error(`psql ended ${code}: ${errors}`))));
    child.stdin.end(sql);
  });
}

const literal = (value) => `'${String(value).replaceAll("'", "''")}'`;

// The stored rows again, one transaction per push as the server made it, on one connection per instance.
async function bareInserts(pushes, stored) {
  const tsv = await psql('COPY (SELECT account, position, chain, device, seq, stamp, v, data, size FROM sync_envelopes) TO STDOUT;', { capture: true });
  const rows = new Map();
  for (const line of tsv.split('\n')) {
    if (!line) continue;
    const fields = line.split('\t');
    rows.set(`${fields[3]}/${fields[4]}`, fields);
  }
  assert.equal(rows.size, stored, 'every envelope the servers acknowledged is stored once');
  const count = pushes.reduce((sum, push) => sum + push.count, 0);
  await psql('DROP TABLE IF EXISTS bare_envelopes; CREATE TABLE bare_envelopes (LIKE sync_envelopes INCLUDING ALL);');
  const scripts = INSTANCES.map(() => []);
  pushes.forEach((push, i) => {
    const statements = ['BEGIN;'];
    for (let seq = push.first; seq < push.first + push.count; seq++) {
      const [account, position, chain, device, seqText, stamp, v, data, size] = rows.get(`${push.device}/${seq}`);
      statements.push(`INSERT INTO bare_envelopes (account, position, chain, device, seq, stamp, v, data, size) VALUES (${account}, ${position}, `
        + `${literal(chain)}, ${literal(device)}, ${seqText}, ${literal(stamp)}, ${v}, ${literal(data)}, ${size});`);
    }
    statements.push('COMMIT;');
    scripts[i % scripts.length].push(statements.join('\n'));
  });
  const started = performance.now();
  await Promise.all(scripts.map((script) => psql(script.join('\n'))));
  const took = (performance.now() - started) / 1000;
  const counted = await psql('COPY (SELECT count(*) FROM bare_envelopes) TO STDOUT;', { capture: true });
  assert.equal(Number(counted.trim()), count);
  return { rows: count, took };
}

// One round of load, then the same rows as bare inserts; gives both with the servers' processor time.
async function round(users, stored) {
  const cpuBefore = { clients: process.cpuUsage(), servers: INSTANCES.map((instance) => cpuSeconds(instance.pid)) };
  const started = performance.now();
  const result = await load(users, started + SECONDS * 1000);
  result.took = (performance.now() - started) / 1000;
  agent.destroy();
  agent = new http.Agent({ keepAlive: true });
  const clientCpu = process.cpuUsage(cpuBefore.clients);
  result.clientCpu = (clientCpu.user + clientCpu.system) / 1e6;
  result.serverCpu = INSTANCES.map((instance, i) => cpuSeconds(instance.pid) - cpuBefore.servers[i]);
  result.bare = await bareInserts(result.pushes, stored + result.stored);
  result.storedRate = result.stored / result.took;
  result.bareRate = result.bare.rows / result.bare.took;
  result.pullP99 = percentile(result.pullTimes, 0.99);
  return result;
}

// A round at a pace a landlord's devices could keep: what a pull then waits is the server's own time,
// not a queue of 200 clients that never pause.
async function pacedRound(users) {
  const result = await load(users, performance.now() + SECONDS * 1000, PACE_MS);
  agent.destroy();
  agent = new http.Agent({ keepAlive: true });
  return result;
}

async function main() {
  const users = Array.from({ length: ACCOUNTS }, (_, index) => client(index));
  const started = performance.now();
  await inBatches(users.length, SETUP_AT_ONCE, (index) => setUp(users[index]));
  const setupTook = (performance.now() - started) / 1000;
  const row = (label, value) => console.log(`    ${label.padEnd(56)} ${value}`);
  const spread = (times) => [0.5, 0.9, 0.99].map((share) => percentile(times, share).toFixed(1)).join(' / ');
  console.log(`sync under load: ${ACCOUNTS} accounts (each its own address) on ${INSTANCES.length} instances sharing one PostgreSQL, `
    + `pushing and pulling at once, ${ROUNDS} round(s) of ${SECONDS} s, each followed by its reference `
    + `(set-up: register, login, enable in ${setupTook.toFixed(1)} s)`);
  const rounds = [];
  let stored = 0;
  for (let i = 0; i < ROUNDS; i++) {
    const result = await round(users, stored);
    stored += result.stored;
    rounds.push(result);
    console.log(`  round ${i + 1}: stored ${result.storedRate.toFixed(0)} /s (${result.stored} envelopes in ${result.pushes.length} pushes, `
      + `${result.took.toFixed(1)} s), bare inserts ${result.bareRate.toFixed(0)} /s; ${result.busy} answered busy and sent again`);
    console.log(`    p50 / p90 / p99: pulls ${spread(result.pullTimes)} ms, pushes ${spread(result.pushTimes)} ms; processor: `
      + `servers ${result.serverCpu.map((cpu) => cpu.toFixed(1)).join(' + ')} s, clients ${result.clientCpu.toFixed(1)} s`);
  }
  const paced = await pacedRound(users);
  console.log(`  paced: each account a round every ${PACE_MS / 1000} s (${ACCOUNTS / (PACE_MS / 1000)} rounds/s offered), ${SECONDS} s: `
    + `${paced.pushTimes.length} pushes and ${paced.pullTimes.length} pulls answered, ${paced.busy} busy`);
  console.log(`    p50 / p90 / p99: pulls ${spread(paced.pullTimes)} ms, pushes ${spread(paced.pushTimes)} ms`);
  const storedRate = Math.max(...rounds.map((result) => result.storedRate));
  const bareRate = Math.max(...rounds.map((result) => result.bareRate));
  const pullP99 = Math.min(...rounds.map((result) => result.pullP99));
  console.log(`  best of ${ROUNDS} (servers and clients share this machine's cores):`);
  row('envelopes stored per second (acknowledged after commit)', `${storedRate.toFixed(0)} /s`);
  row(`the same rows as bare INSERTs by psql (${INSTANCES.length} connections)`, `${bareRate.toFixed(0)} /s (one transaction per push)`);
  row('pull p99 with every account at once, without pause', `${pullP99.toFixed(1)} ms (queued behind the others)`);
  const pacedP99 = percentile(paced.pullTimes, 0.99);
  row(`pull p99 at one round per account every ${PACE_MS / 1000} s`, `${pacedP99.toFixed(1)} ms`);
  INSTANCES.forEach((instance, i) => {
    const used = memoryOf(instance.pid);
    row(`server ${i + 1} memory`, `VmHWM ${used.peak.toFixed(1)} MB, VmRSS ${used.now.toFixed(1)} MB`);
  });
  const ratio = storedRate / bareRate;
  console.log(`${'stored / bare inserts:'.padEnd(28)} ${ratio.toFixed(2)}x   goal within 0.5x (at least half): ${ratio >= 0.5 ? 'met' : 'NOT met'}`);
  console.log(`${'pull p99 (paced):'.padEnd(28)} ${pacedP99.toFixed(0)} ms   goal under 200 ms: ${pacedP99 < 200 ? 'met' : 'NOT met'}`
    + ` (without pause: ${pullP99.toFixed(0)} ms)`);
}

await main();
