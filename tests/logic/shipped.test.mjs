// The shipped files come from one list and carry one version.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { runInNewContext } from 'node:vm';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { precacheList, shippedEntries } from '../../packaging/shipped-files.mjs';
import { VERSION } from '../../webapp/src/version.js';

const WEBAPP = new URL('../../webapp/', import.meta.url).pathname;

test('every listed entry is in the web application folder; the worker caches every file but itself', async () => {
  const entries = await shippedEntries();
  for (const entry of entries) assert.ok(existsSync(join(WEBAPP, entry)), entry);
  const files = entries.filter((entry) => !entry.endsWith('/'));
  assert.deepEqual((await precacheList()).slice().sort(), ['./', ...files.filter((file) => file !== 'sw.js')].sort());
});

test('the build\'s compressed copies are smaller than their files and unpack to them; none is shipped', async () => {
  const entries = await shippedEntries();
  const copies = [['.gz', gunzipSync], ['.br', brotliDecompressSync]];
  for (const entry of entries.filter((name) => /\.(html|js|css|json|svg)$/.test(name))) {
    const original = await readFile(join(WEBAPP, entry));
    for (const [suffix, unpack] of copies) {
      if (!existsSync(join(WEBAPP, entry + suffix))) continue;
      const packed = await readFile(join(WEBAPP, entry + suffix));
      assert.ok(packed.length < original.length, entry + suffix);
      assert.deepEqual(unpack(packed), original, entry + suffix);
    }
  }
  for (const [suffix] of copies) {
    for (const entry of ['index.html', 'app.js', 'styles.css']) assert.ok(existsSync(join(WEBAPP, entry + suffix)), entry + suffix);
    assert.deepEqual(entries.filter((entry) => entry.endsWith(suffix)), []);
  }
});

// Runs the built worker against a stand-in cache store and reports what it did.
async function workerRun(existingCaches) {
  const listeners = {};
  const done = { opened: [], added: [], deleted: [] };
  const caches = {
    open: async (name) => { done.opened.push(name); return { addAll: async (urls) => { done.added.push(...urls); } }; },
    keys: async () => existingCaches,
    delete: async (name) => { done.deleted.push(name); return true; }
  };
  const self = { addEventListener: (type, listener) => { listeners[type] = listener; } };
  runInNewContext(await readFile(join(WEBAPP, 'sw.js'), 'utf8'), { self, caches });
  for (const type of ['install', 'activate']) {
    let waited;
    listeners[type]({ waitUntil: (promise) => { waited = promise; } });
    await waited;
  }
  return done;
}

test('the built worker caches the list under the version\'s name and drops every other cache', async () => {
  const name = `tovra-house-rent-v${VERSION}`;
  const done = await workerRun(['tovra-house-rent-v0.9.0', name, 'other']);
  assert.deepEqual(done, { opened: [name], added: await precacheList(), deleted: ['tovra-house-rent-v0.9.0', 'other'] });
});

test('the page shows the same version in its window bar and footer', async () => {
  const page = await readFile(join(WEBAPP, 'index.html'), 'utf8');
  assert.ok(page.includes(`<span>TovraSoft House Rent v${VERSION}</span>`));
  assert.ok(page.includes(`<span>Local DB • v${VERSION}</span>`));
});
