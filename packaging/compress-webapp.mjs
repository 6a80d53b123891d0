// Next to each shipped text file, its gzip (".gz") and brotli (".br") copies, made once here at
// the best settings, so the server hands them to browsers that take them and never compresses per
// request. A copy that would be no smaller is not kept, and one left from an earlier build is
// removed. The copies are build output; the installer's archive and the worker's cache name only
// the shipped files, so neither carries them.
import { readFile, rm, writeFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { shippedEntries } from './shipped-files.mjs';

const TEXT = new Set(['.html', '.js', '.css', '.json', '.svg', '.txt', '.webmanifest']);

const COPIES = [
  { suffix: '.gz', pack: (bytes) => gzipSync(bytes, { level: 9 }) },
  {
    suffix: '.br',
    pack: (bytes) => brotliCompressSync(bytes, { params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_TEXT,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length
    } })
  }
];

// Writes the copies of every shipped text file of `folder`.
export async function writeCompressedCopies(folder) {
  for (const entry of await shippedEntries()) {
    if (entry.endsWith('/') || !TEXT.has(extname(entry))) continue;
    const original = await readFile(join(folder, entry));
    for (const { suffix, pack } of COPIES) {
      const packed = pack(original);
      const copy = join(folder, entry + suffix);
      if (packed.length < original.length) await writeFile(copy, packed);
      else await rm(copy, { force: true });
    }
  }
}
