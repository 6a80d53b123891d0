// Builds what the browser loads from webapp/src: login.js, the login page's small script, and app.js,
// the application it loads after; both classic scripts (a page opened from file:// cannot load
// modules), and sw.js with the version and the precache list filled in from
// their single sources; then the compressed copies of every shipped text file, for the server.
// All are build output: never edited by hand, never committed. The scripts are minified; the source
// maps of login.js and app.js go to build/source-maps/ for debugging and never ship.
import { build } from 'esbuild';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { writeCompressedCopies } from './compress-webapp.mjs';
import { precacheList } from './shipped-files.mjs';
import { VERSION } from '../webapp/src/version.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const webapp = join(root, 'webapp');
const maps = join(root, 'build/source-maps');

const shared = {
  bundle: true,
  format: 'iife',
  target: 'chrome109',
  charset: 'utf8',
  legalComments: 'none',
  write: false,
  minify: true,
  banner: { js: '// Built from webapp/src by packaging/bundle-webapp.mjs; edit the sources, not this file.\n\'use strict\';' }
};

// The map is written beside the build; the script names none, so a browser never asks for it.
async function bundleWithMap(entry, name) {
  const result = await build({ ...shared, entryPoints: [join(webapp, 'src', entry)], outfile: join(maps, name), sourcemap: 'external' });
  const script = result.outputFiles.find((file) => file.path.endsWith('.js'));
  const map = result.outputFiles.find((file) => file.path.endsWith('.map'));
  await mkdir(maps, { recursive: true });
  await writeFile(map.path, map.text);
  return script.text;
}

async function built() {
  const worker = await build({
    ...shared,
    entryPoints: [join(webapp, 'src/worker/sw.js')],
    define: {
      CACHE_NAME: JSON.stringify(`tovra-house-rent-v${VERSION}`),
      PRECACHE: JSON.stringify(await precacheList())
    }
  });
  return {
    'login.js': await bundleWithMap('login.js', 'login.js'),
    'app.js': await bundleWithMap('main.js', 'app.js'),
    'sw.js': worker.outputFiles[0].text
  };
}

const files = await built();
for (const [name, text] of Object.entries(files)) await writeFile(join(webapp, name), text);
await writeCompressedCopies(webapp);
