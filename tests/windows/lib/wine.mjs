// Runs the real Windows programs under Wine on a private Xvfb display and answers their
// message boxes with real key presses. One WineSession per test file: its own display and
// its own copy of a base Wine prefix.
import { spawn, execFile } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const run = promisify(execFile);
export const ROOT = path.resolve(import.meta.dirname, '../../..');
export const WINDOWS_BUILD = path.join(ROOT, 'build/windows');
const BASE_PREFIX = path.join(ROOT, 'build/wine-base-prefix');

// Only user32.MessageBoxW is traced: each call shows its owner, text, caption and flags.
const RELAY_DEBUG = '-all,+relay';

// Wine's own fatal messages (it could not reach or start its server, or load its core), after
// which it ends with status 1 without having run the program.
const WINE_ITSELF_FAILED = /^wine(?: client error:|:) /m;

async function waitFor(check, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

async function ensureBasePrefix() {
  if (fs.existsSync(path.join(BASE_PREFIX, 'system.reg'))) return;
  const building = `${BASE_PREFIX}.${process.pid}`;
  fs.rmSync(building, { recursive: true, force: true });
  const env = { ...process.env, WINEPREFIX: building, WINEDEBUG: '-all', DISPLAY: '' };
  await run('wineboot', ['-i'], { env });
  await run('wine', ['reg', 'add', 'HKCU\\Software\\Wine\\Debug', '/v', 'RelayInclude', '/t', 'REG_SZ',
    '/d', 'user32.MessageBoxW', '/f'], { env });
  await run('wineserver', ['-w'], { env });
  fs.rmSync(BASE_PREFIX, { recursive: true, force: true });
  fs.renameSync(building, BASE_PREFIX);
}

function freeDisplay() {
  for (let n = 100 + (process.pid % 300); ; n++) {
    if (!fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`)) return n;
  }
}

// The message boxes a program showed, in order, from the relay trace.
export function messageBoxes(output) {
  const pattern = /Call user32\.MessageBoxW\(([0-9a-f]+),[0-9a-f]+ L"((?:[^"\\]|\\.)*)",[0-9a-f]+ L"((?:[^"\\]|\\.)*)",([0-9a-f]+)\)/g;
  return [...output.matchAll(pattern)].map((m) => ({
    owner: parseInt(m[1], 16), text: unescapeWine(m[2]), caption: unescapeWine(m[3]), flags: parseInt(m[4], 16),
  }));
}

function unescapeWine(text) {
  return text.replace(/\\x([0-9a-f]{4})|\\(.)/g, (_, hex, c) => (hex ? String.fromCharCode(parseInt(hex, 16)) : c));
}

export class WineSession {
  static async start() {
    await ensureBasePrefix();
    const session = new WineSession();
    session.prefix = fs.mkdtempSync(path.join(os.tmpdir(), 'tovra-wine-'));
    await run('cp', ['-a', `${BASE_PREFIX}/.`, session.prefix]);
    session.display = `:${freeDisplay()}`;
    session.xvfb = spawn('Xvfb', [session.display, '-screen', '0', '1366x768x24', '-nolisten', 'tcp'],
      { stdio: 'ignore' });
    await waitFor(() => fs.existsSync(`/tmp/.X11-unix/X${session.display.slice(1)}`), 'Xvfb');
    return session;
  }

  get env() {
    return { ...process.env, WINEPREFIX: this.prefix, DISPLAY: this.display, WINEDEBUG: RELAY_DEBUG,
      WINEDLLOVERRIDES: 'powershell.exe=n;rundll32.exe=n' };
  }

  async stop() {
    await run('wineserver', ['-k'], { env: this.env }).catch(() => {});
    this.xvfb?.kill();
    fs.rmSync(this.prefix, { recursive: true, force: true });
  }

  // Waits until every program in the prefix has ended, so nothing started by an earlier
  // run (a launcher, a stand-in browser) can write into the next one.
  async settle() {
    await run('wineserver', ['-w'], { env: this.env, timeout: 60000 });
  }

  // C:\a\b -> the Unix path inside the prefix.
  unixPath(windowsPath) {
    const match = /^([A-Za-z]):\\?(.*)$/.exec(windowsPath);
    if (!match || match[1].toUpperCase() !== 'C') throw new Error(`not a C: path: ${windowsPath}`);
    return path.join(this.prefix, 'drive_c', ...match[2].split('\\').filter(Boolean));
  }

  // Places a built test program (or the product) at a Windows path inside the prefix.
  install(builtPath, windowsPath) {
    const target = this.unixPath(windowsPath);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.copyFileSync(builtPath, target);
  }

  // Runs a Windows program (a C:\ path) with the given Windows environment (null removes a
  // variable), waits for nothing; returns { exited: Promise<status>, output() }.
  start(windowsProgram, { env = {}, cwd = this.unixPath('C:\\') } = {}) {
    const settings = Object.entries(env).map(([name, value]) => `${name}=${value ?? ''}`);
    let output = '';
    let current = null;
    const runOnce = () => {
      const child = spawn('wine', [path.join(WINDOWS_BUILD, 'tests/run_with.exe'), ...settings, '--', windowsProgram],
        { env: this.env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
      let own = '';
      current = child;
      const collect = (d) => { own += d; if (current === child) output = own; };
      child.stdout.on('data', collect);
      child.stderr.on('data', collect);
      return new Promise((resolve) => child.on('exit', (code) => resolve({ code, text: () => own })));
    };
    const exited = runOnce().then(async ({ code, text }) => {
      if (code !== 1 || !WINE_ITSELF_FAILED.test(text())) return code;
      // Wine gave up before the program ran; the program is not at fault, so it runs again.
      const said = text().split('\n').filter((line) => WINE_ITSELF_FAILED.test(line)).join(' | ');
      console.error(`Wine gave up before ${windowsProgram} ran (${said}); running it again`);
      await this.settle();
      output = '';
      return (await runOnce()).code;
    });
    return { exited, output: () => output, boxes: () => messageBoxes(output) };
  }

  // Keeps a file open with a share mode that forbids writing, as a running program would,
  // until release() is awaited.
  async holdOpen(windowsPath) {
    const child = spawn('wine', [path.join(WINDOWS_BUILD, 'tests/hold_open.exe'), windowsPath],
      { env: this.env, stdio: ['pipe', 'pipe', 'ignore'] });
    let output = '';
    child.stdout.on('data', (d) => { output += d; });
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    await waitFor(() => output.includes('held') || output.includes('error'), `${windowsPath} to be held open`);
    if (!output.includes('held')) throw new Error(`hold_open: ${output}`);
    return { release: async () => { child.stdin.end(); return exited; } };
  }

  async visibleWindows(caption) {
    const result = await run('xdotool', ['search', '--onlyvisible', '--name', `^${caption}$`], { env: this.env })
      .catch(() => ({ stdout: '' }));
    return result.stdout.split('\n').filter(Boolean);
  }

  // Waits for a message box with this caption.
  async waitForBox(caption, timeoutMs = 60000) {
    const id = await waitFor(async () => (await this.visibleWindows(caption))[0], `a box "${caption}"`, timeoutMs);
    return { id, caption };
  }

  // Presses the keys in the box and waits for it to close (X reuses window ids, so a
  // box that stayed open could be mistaken for the next one).
  async press(box, ...keys) {
    await run('xdotool', ['windowfocus', '--sync', box.id, 'key', '--delay', '100', ...keys], { env: this.env });
    await waitFor(async () => !(await this.visibleWindows(box.caption)).includes(box.id), 'the box to close');
  }

  async screenshot(file) {
    await run('import', ['-display', this.display, '-window', 'root', file], { env: this.env });
  }

  // Waits until the file exists and stops growing.
  async waitForFile(unixPath, timeoutMs = 30000) {
    let lastSize = -1;
    await waitFor(() => {
      if (!fs.existsSync(unixPath)) return false;
      const size = fs.statSync(unixPath).size;
      const settled = size === lastSize;
      lastSize = size;
      return settled;
    }, unixPath, timeoutMs);
  }
}

// What a stand-in program recorded: { commandLine, args } (args[0] is the program).
export function readRecord(unixPath) {
  const parts = fs.readFileSync(unixPath, 'utf8').split('\0');
  parts.pop();
  return { commandLine: parts[0], args: parts.slice(1) };
}

// Every file and folder below, as sorted relative paths with "/"; folders end in "/".
export function listing(folder) {
  const items = [];
  const walk = (dir, prefix) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const name = prefix + entry.name;
      if (entry.isDirectory()) {
        items.push(`${name}/`);
        walk(path.join(dir, entry.name), `${name}/`);
      } else {
        items.push(name);
      }
    }
  };
  if (fs.existsSync(folder)) walk(folder, '');
  return items.sort();
}

export { waitFor, sleep };
