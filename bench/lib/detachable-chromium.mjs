// Debian's Chromium started on its own, for a driver that can let go of it and come back. Every
// attached driver keeps a copy of each response the page loads (Playwright turns on the inspector's
// network log), so memory measured while attached counts the driver's copies as the page's; after a
// `detach()` and a new `attach()` that log starts empty.
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
import { CHROMIUM_ARGS } from '../../tests/web/lib/chromium.mjs';

export async function startDetachableChromium(profileDir, { width = 1366, height = 768 } = {}) {
  const child = spawn('/usr/bin/chromium', [...CHROMIUM_ARGS, `--window-size=${width},${height}`,
    `--user-data-dir=${profileDir}`, '--remote-debugging-port=0', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const endpoint = await new Promise((resolve, reject) => {
    let seen = '';
    child.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(seen);
      if (found) resolve(found[1]);
    });
    child.once('exit', (code) => reject(new Error(`chromium ended (${code}) before it listened: ${seen.slice(-500)}`)));
  });
  child.stderr.resume();
  const ended = new Promise((resolve) => child.once('exit', resolve));
  return {
    // The browser's one context (the profile's), with the page drawn at the window's size.
    async attach() {
      const browser = await chromium.connectOverCDP(endpoint);
      return { browser, context: browser.contexts()[0] };
    },
    // Lets go of the browser and its pages, which go on running.
    async detach(browser) {
      await browser.close();
    },
    async stop() {
      child.kill();
      await ended;
    }
  };
}
