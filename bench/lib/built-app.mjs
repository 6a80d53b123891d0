// Start-up is timed on the script as shipped, the built app.js, which must be there and newer than
// every source file, or the figures would be of other code. Building is left to `make webapp`.
import { readdir, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { WEBAPP } from '../../tests/web/lib/app.mjs';

export async function checkBuilt() {
  const built = await stat(join(WEBAPP, 'app.js')).catch(() => null);
  const sources = await readdir(join(WEBAPP, 'src'), { recursive: true, withFileTypes: true });
  for (const source of sources.filter((entry) => entry.isFile())) {
    const changed = (await stat(join(source.parentPath, source.name))).mtimeMs;
    if (!built || changed > built.mtimeMs) throw new Error('webapp/app.js is missing or older than webapp/src: run `make webapp` first');
  }
}
