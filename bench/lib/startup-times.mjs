// Start-up times of the page: from the navigation's start until the shell shows with its navigation
// drawn, over a few reloads. `watchFirstDrawing` goes in as an init script before the first load.
import { launch, newProfile, removeProfile } from '../../tests/web/lib/chromium.mjs';
import { WEBAPP, keepSession, waitForStart } from '../../tests/web/lib/app.mjs';
import { startStaticServer } from '../../tests/web/lib/server.mjs';
import { checkBuilt } from './built-app.mjs';

// Records, in the page, the moment the shell shows with its navigation drawn.
export function watchFirstDrawing() {
  const drawn = () => {
    const shell = document.getElementById('appShell');
    return shell && !shell.classList.contains('hidden') && document.querySelectorAll('#nav .navbtn').length === 14;
  };
  new MutationObserver((changes, observer) => {
    if (drawn()) {
      window.drawnAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true });
}

export async function startupTimes(page, starts) {
  const times = [];
  for (let i = 0; i < starts; i++) {
    await page.reload();
    await waitForStart(page);
    await page.waitForFunction(() => window.drawnAt !== undefined);
    times.push(await page.evaluate(() => window.drawnAt));
  }
  return times;
}

// `measure(page)` on the built page, served from loopback on a fresh profile with a session and
// start-up watched; everything is closed afterwards. Gives what `measure` gives.
export async function withStartupPage(measure) {
  await checkBuilt();
  const server = await startStaticServer(WEBAPP);
  const profile = await newProfile();
  const context = await launch(profile, { serviceWorkers: 'block' });
  try {
    await keepSession(context);
    await context.addInitScript(watchFirstDrawing);
    const page = await context.newPage();
    await page.goto(server.url + 'index.html');
    await waitForStart(page);
    return await measure(page);
  } finally {
    await context.close();
    await server.close();
    await removeProfile(profile);
  }
}
