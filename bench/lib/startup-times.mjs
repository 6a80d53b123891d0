// Start-up times of the page: from the navigation's start until the shell shows with its navigation
// drawn, over a few reloads. `watchFirstDrawing` goes in as an init script before the first load.
import { waitForStart } from '../../tests/web/lib/app.mjs';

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
