// The one list of the web application's shipped files, payload-entries.txt, read for the build
// and the tests: folders end with "/", entries are in the archive's order.
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const PAYLOAD_ENTRIES_FILE = join(dirname(fileURLToPath(import.meta.url)), 'payload-entries.txt');

export async function shippedEntries() {
  const text = await readFile(PAYLOAD_ENTRIES_FILE, 'utf8');
  return text.split('\n').map((line) => line.trim()).filter((line) => line !== '');
}

// What the service worker caches: the folder's address and every file but the worker itself.
export async function precacheList() {
  const files = (await shippedEntries()).filter((entry) => !entry.endsWith('/') && entry !== 'sw.js');
  return ['./', ...files];
}
