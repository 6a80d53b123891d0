// A throw-away PostgreSQL cluster on a free loopback port, for tests that run several server
// instances on one database. Run as the "postgres" user when this process is root, since
// PostgreSQL refuses root.
import { execFileSync, spawn } from 'node:child_process';
import { chown, mkdtemp, readdir, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';

async function newestBin() {
  const versions = (await readdir('/usr/lib/postgresql').catch(() => []))
    .filter((name) => existsSync(join('/usr/lib/postgresql', name, 'bin/initdb')))
    .sort((a, b) => Number(a) - Number(b));
  if (!versions.length) throw new Error('no PostgreSQL under /usr/lib/postgresql: run scripts/install-deps.sh');
  return join('/usr/lib/postgresql', versions.at(-1), 'bin');
}

const freePort = () => new Promise((found) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => found(port));
  });
});

function run(command, args, asPostgres) {
  return asPostgres ? ['/usr/bin/setpriv', ['--reuid=postgres', '--regid=postgres', '--init-groups', '--', command, ...args]] : [command, args];
}

export async function startPostgres() {
  const bin = await newestBin();
  const folder = await mkdtemp(join(tmpdir(), 'tovra-pg-'));
  const asPostgres = userInfo().uid === 0;
  if (asPostgres) {
    const id = (flag) => Number(execFileSync('id', [flag, 'postgres']).toString().trim());
    await chown(folder, id('-u'), id('-g'));
  }
  const data = join(folder, 'data');
  const [initdb, initArgs] = run(join(bin, 'initdb'), ['-D', data, '-U', 'tovra', '--auth=trust', '-E', 'UTF8', '--no-sync'], asPostgres);
  execFileSync(initdb, initArgs, { stdio: 'ignore' });
  const port = await freePort();
  const [postgres, args] = run(join(bin, 'postgres'), ['-D', data, '-p', String(port), '-k', folder,
    '-c', 'listen_addresses=127.0.0.1', '-c', 'fsync=off', '-c', 'max_connections=60'], asPostgres);
  const child = spawn(postgres, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const ended = new Promise((done) => child.on('exit', done));
  // Ready when its log says so; a cluster that ended at start is reported with its log.
  let log = '';
  await new Promise((ready, failed) => {
    child.stderr.on('data', (chunk) => {
      log += chunk;
      if (log.includes('database system is ready to accept connections')) ready();
    });
    ended.then(() => failed(new Error(`PostgreSQL did not start: ${log}`)));
  });
  return {
    url: `postgresql://tovra@127.0.0.1:${port}/postgres`,
    // SIGINT is its fast shutdown: it ends the servers' sessions instead of waiting for them.
    async close() {
      child.kill('SIGINT');
      await ended;
      await rm(folder, { recursive: true, force: true });
    }
  };
}
