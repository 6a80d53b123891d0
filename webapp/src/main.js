// Start-up: every area registers its views, forms and actions on import; then `init` runs once.
import './areas/units.js';
import './areas/parts/unit-batch.js';
import './areas/tenants.js';
import './areas/leases.js';
import './areas/payments.js';
import './areas/parts/statement.js';
import './areas/dashboard.js';
import './areas/operations.js';
import './areas/expenses.js';
import './areas/backup.js';
import './areas/settings.js';
import './ui/delete.js';
import './ui/date-entry.js';
import './ui/building-choice.js';
import { awaitStartChoice } from './areas/start-choice.js';
import { currentDoc, replaceDoc } from './store/document.js';
import { forgetMergedOperations, loadDocument } from './store/persist.js';
import { markOlderWindowMerged, onNewerVersion } from './store/database.js';
import { LANGKEY, readKey } from './store/local-keys.js';
import { listenToOtherWindows } from './store/sync.js';
import { $ } from './ui/dom.js';
import { listenForActions } from './ui/actions.js';
import { compactHistory, followOtherWindow, save, startChanges, takeOlderWindowChanges, takeOperations } from './ui/changes.js';
import { hideBlockedNotice, showNewerVersion } from './ui/newer-version.js';
import { applyTheme, setLang, startClock } from './ui/frame.js';
import { bindAccountForms, pointDownloadLinks, prepareInstallButton, reenter, siteFootText } from './areas/account.js';

function registerWorker() {
  if (!('serviceWorker' in navigator)) return;
  const start = () => navigator.serviceWorker.register('sw.js').catch(() => { /* file pages get no worker */ });
  if (document.readyState === 'complete') start();
  else window.addEventListener('load', start);
}

/*
 * Changes another window left outside the database are merged and stored: a window of this version
 * that could not save, a window of an older version that saved into localStorage after the upgrade.
 * Only a moved or rescued document is written otherwise; one just read stays as it is.
 */
async function mergeLeftChanges({ needsSave, unsaved, olderWindow }) {
  takeOperations(unsaved.ops);
  if (olderWindow && olderWindow.doc) takeOlderWindowChanges(olderWindow.base, olderWindow.doc);
  if (!needsSave && unsaved.ops.length === 0 && !olderWindow) return;
  if (!(await save())) return;
  forgetMergedOperations(unsaved.keys);
  if (olderWindow) await markOlderWindowMerged(olderWindow).catch(() => {});
}

function whenIdle(work) {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(() => work(), { timeout: 10000 });
  else setTimeout(work, 1000);
}

async function init() {
  // The account forms work from the first moment; a login that succeeds earlier waits for the data.
  let dataLoaded;
  bindAccountForms(new Promise((resolve) => { dataLoaded = resolve; }));
  onNewerVersion(showNewerVersion);
  const loaded = await loadDocument();
  hideBlockedNotice();
  // A device without data stores nothing until the landlord says how to begin (after login).
  if (loaded.doc) replaceDoc(loaded.doc);
  else awaitStartChoice();
  startChanges(currentDoc(), loaded.meta, loaded.needsSave);
  if (loaded.doc) await mergeLeftChanges(loaded);
  if (loaded.newer) showNewerVersion('newer');
  setLang(readKey(LANGKEY) || 'bn');
  prepareInstallButton();
  pointDownloadLinks();
  $('#siteFoot').textContent = siteFootText();
  listenForActions();
  applyTheme();
  startClock();
  registerWorker();
  listenToOtherWindows(followOtherWindow);
  reenter();
  dataLoaded();
  if (loaded.doc && !loaded.newer) whenIdle(compactHistory);
}

init();
