// The real account server for browser tests: started on a free loopback port with a fresh
// database and a test-sized Argon2id cost, stopped as an operator would.
import { spawn } from 'node:child_process';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { WEBAPP } from '../web/lib/app.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const SERVER_EXE = join(ROOT, 'build/native/server/tovra-account-server');

// The test-sized cost keeps tests quick; benchmarks pass their optimised build and `productionCost`
// to time a login as the product runs it.
const TEST_COST = ['--argon2-ops', '1', '--argon2-mem-kib', '8'];

export async function startAccountServer({ exe = SERVER_EXE, productionCost = false, args = [] } = {}) {
  const folder = await mkdtemp(join(tmpdir(), 'tovra-server-'));
  const child = spawn(exe, [
    '--listen', '127.0.0.1', '--port', '0', '--database', join(folder, 'accounts.sqlite3'),
    '--webapp', WEBAPP, '--installer', join(folder, 'Setup.exe'), ...(productionCost ? [] : TEST_COST), ...args
  ], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stderr.on('data', (chunk) => { output += chunk; });
  const ended = new Promise((done) => child.on('exit', (code) => done(code)));
  const url = await new Promise((found, failed) => {
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const said = /listening on (\S+)\n/.exec(output);
      if (said) found(said[1]);
    });
    ended.then((code) => failed(new Error(`server ended at start (${code}): ${output}`)));
  });
  let stopped = false;
  return {
    url,
    output: () => output,
    // Ends the server and gives its exit code; the page's files stay where they were.
    stop: async () => {
      if (!stopped) child.kill('SIGTERM');
      stopped = true;
      return ended;
    },
    close: async () => {
      if (!stopped) { child.kill('SIGTERM'); stopped = true; await ended; }
      await rm(folder, { recursive: true, force: true });
    }
  };
}

// The web application laid out as the installer lays it out, with the configuration the server
// hands out, so the page opened from its files talks to this server from no origin of its own.
export async function installedCopy(server) {
  const folder = await mkdtemp(join(tmpdir(), 'tovra-installed-'));
  await cp(WEBAPP, folder, { recursive: true });
  const config = await fetch(server.url + '/config.js');
  await writeFile(join(folder, 'config.js'), await config.text());
  return {
    url: pathToFileURL(join(folder, 'index.html')).href,
    close: () => rm(folder, { recursive: true, force: true })
  };
}

// The two ways the page reaches this server: served by it, and from the installed files.
export const PAGE_WAYS = [
  { name: 'from the server', open: async (server) => ({ url: server.url + '/', close: async () => {} }) },
  { name: 'from the installed files', open: installedCopy }
];
