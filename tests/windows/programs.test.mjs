// The installer's extraction code and command-line quoting, run on Windows itself.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import { WineSession, WINDOWS_BUILD, ROOT, listing } from './lib/wine.mjs';

const run = promisify(execFile);
const ARCHIVES = path.join(ROOT, 'build/native/test-archives');
let wine;

before(async () => {
  wine = await WineSession.start();
  wine.install(path.join(WINDOWS_BUILD, 'tests/unzip_check.exe'), 'C:\\tools\\unzip_check.exe');
  wine.install(path.join(WINDOWS_BUILD, 'tests/argv_roundtrip.exe'), 'C:\\tools\\argv_roundtrip.exe');
});

after(async () => {
  await wine?.stop();
});

async function wineRun(program, args) {
  const result = await run('wine', [wine.unixPath(program), ...args], { env: wine.env }).catch((error) => error);
  return { status: result.code ?? 0, stdout: result.stdout.replaceAll('\r', '') };
}

test('Composed command lines come back whole through CommandLineToArgvW', async () => {
  const { status, stdout } = await wineRun('C:\\tools\\argv_roundtrip.exe', []);
  assert.equal(stdout, 'ok\n');
  assert.equal(status, 0);
});

test('Extraction keeps every entry inside the destination on a Windows file system', async () => {
  wine.install(path.join(ARCHIVES, 'hostile-names.zip'), 'C:\\box\\archive.zip');
  const { status, stdout } = await wineRun('C:\\tools\\unzip_check.exe', ['C:\\box\\archive.zip', 'C:\\box\\dest']);
  assert.equal(stdout, 'ok\n');
  assert.equal(status, 0);
  assert.deepEqual(listing(wine.unixPath('C:\\box\\dest')), [
    'a/', 'a/b/', 'a/b/c.txt', 'b.txt', 'back/', 'back/slash.txt', 'rooted.txt', '\u0995\u09BE.txt',
  ]);
  assert.equal(fs.readFileSync(wine.unixPath('C:\\box\\dest\\a\\b\\c.txt'), 'utf8'), 'a//b/./c.txt');
  const escaped = listing(path.join(wine.prefix, 'drive_c')).filter((name) => name.includes('escaped'));
  assert.deepEqual(escaped, []);
});

test('Damaged archives end with an error', async () => {
  for (const name of ['truncated.zip', 'not-a-zip.zip', 'missing.zip']) {
    if (fs.existsSync(path.join(ARCHIVES, name))) wine.install(path.join(ARCHIVES, name), `C:\\bad\\${name}`);
    const { status, stdout } = await wineRun('C:\\tools\\unzip_check.exe', [`C:\\bad\\${name}`, 'C:\\bad\\dest']);
    assert.match(stdout, /^error: .+\n$/, name);
    assert.equal(status, 1, name);
  }
});
