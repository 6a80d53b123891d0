/*
 * The clients of bench/sync-load.bench.sh: simulated accounts, each behind an address of its own
 * (X-Real-IP; the servers trust loopback as their proxy), spread over the server instances. Each
 * registers, logs in for a session and turns sync on; then all push and pull at once for a bounded
 * time, each in turn: a push of 1 to 3 envelopes of the engine's size classes, then a pull of what
 * came since its cursor. Afterwards the same rows, grouped as they were pushed, go into a table of
 * the same shape by psql on as many connections as there are instances, one transaction per push.
 *
 *   node bench/lib/sync-load.mjs SECONDS ACCOUNTS PSQL_URL SERVER_URL:PID [SERVER_URL:PID ...]
 */
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { accountWithDevices } from './sync-accounts.mjs';

const [seconds, accounts, psqlUrl, ...servers] = process.argv.slice(2);
const SECONDS = Number(seconds);
const ACCOUNTS = Number(accounts);
const INSTANCES = servers.map((entry) => {
  const at = entry.lastIndexOf(':');
  return { url: entry.slice(0, at), pid: Number(entry.slice(at + 1)) };
});
const SETUP_AT_ONCE = 8;
// The envelope data sizes the engine sends (size class + 12-byte IV), most changes small.
const SIZES = [524, 524, 524, 524, 524, 2060, 2060, 8204];
const RETRY_MS = 20;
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

// The server's JSON answer and its HTTP status; a refusal is an answer too.
async function sync(user, body) {
  const response = await fetch(`${user.instance.url}/sync`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${user.session}`, 'X-Real-IP': user.address },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(ANSWER_MS)
  });
  return { status: response.status, reply: await response.json() };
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

async function load(users, until) {
  const result = { stored: 0, pushes: [], pushTimes: [], pullTimes: [], busy: 0 };
  await Promise.all(users.map(async (user) => {
    let turn = user.index;
    while (performance.now() < until) {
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
async function bareInserts(pushes) {
  const tsv = await psql('COPY (SELECT account, position, chain, device, seq, stamp, v, data, size FROM sync_envelopes) TO STDOUT;', { capture: true });
  const rows = new Map();
  for (const line of tsv.split('\n')) {
    if (!line) continue;
    const fields = line.split('\t');
    rows.set(`${fields[3]}/${fields[4]}`, fields);
  }
  assert.equal(rows.size, pushes.reduce((sum, push) => sum + push.count, 0), 'every envelope the servers acknowledged is stored once');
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
  assert.equal(Number(counted.trim()), rows.size);
  return { rows: rows.size, took };
}

async function main() {
  const users = Array.from({ length: ACCOUNTS }, (_, index) => client(index));
  let started = performance.now();
  await inBatches(users.length, SETUP_AT_ONCE, (index) => setUp(users[index]));
  const setupTook = (performance.now() - started) / 1000;
  const cpuBefore = { clients: process.cpuUsage(), servers: INSTANCES.map((instance) => cpuSeconds(instance.pid)) };
  started = performance.now();
  const result = await load(users, started + SECONDS * 1000);
  const took = (performance.now() - started) / 1000;
  const clientCpu = process.cpuUsage(cpuBefore.clients);
  const serverCpu = INSTANCES.map((instance, i) => cpuSeconds(instance.pid) - cpuBefore.servers[i]);
  const memory = INSTANCES.map((instance) => memoryOf(instance.pid));
  const bare = await bareInserts(result.pushes);

  const storedRate = result.stored / took;
  const bareRate = bare.rows / bare.took;
  const pullP99 = percentile(result.pullTimes, 0.99);
  const row = (label, value) => console.log(`  ${label.padEnd(52)} ${value}`);
  console.log(`sync under load: ${ACCOUNTS} accounts (each its own address) on ${INSTANCES.length} instances sharing one PostgreSQL, `
    + `pushing and pulling at once for ${took.toFixed(1)} s (set-up: register, login, enable in ${setupTook.toFixed(1)} s)`);
  row('envelopes stored (acknowledged after commit)', `${result.stored} in ${result.pushes.length} pushes: ${storedRate.toFixed(0)} /s`);
  row(`the same rows, bare INSERTs by psql (${INSTANCES.length} connections)`, `${bare.rows} in ${bare.took.toFixed(2)} s: ${bareRate.toFixed(0)} /s`);
  row('push latency p50 / p99', `${percentile(result.pushTimes, 0.5).toFixed(1)} / ${percentile(result.pushTimes, 0.99).toFixed(1)} ms`);
  row('pull latency p50 / p99', `${percentile(result.pullTimes, 0.5).toFixed(1)} / ${pullP99.toFixed(1)} ms (${result.pullTimes.length} pulls)`);
  row('answered busy, sent again', `${result.busy}`);
  memory.forEach((used, i) => row(`server ${i + 1} (pid ${INSTANCES[i].pid})`,
    `VmHWM ${used.peak.toFixed(1)} MB, VmRSS ${used.now.toFixed(1)} MB, processor ${serverCpu[i].toFixed(1)} s during the load`));
  row('these clients (one node process)', `processor ${((clientCpu.user + clientCpu.system) / 1e6).toFixed(1)} s during the load, on the same cores`);
  const ratio = storedRate / bareRate;
  console.log(`${'stored / bare inserts:'.padEnd(28)} ${ratio.toFixed(2)}x   goal within 0.5x (at least half): ${ratio >= 0.5 ? 'met' : 'NOT met'}`);
  console.log(`${'pull p99:'.padEnd(28)} ${pullP99.toFixed(0)} ms   goal under 200 ms: ${pullP99 < 200 ? 'met' : 'NOT met'}`);
}

await main();
