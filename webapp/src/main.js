// Start-up: every area registers its views, forms and actions on import; then `init` runs once.
import './areas/units.js';
import './areas/tenants.js';
import './areas/leases.js';
import './areas/rent.js';
import './areas/statement.js';
import './areas/dashboard.js';
import './areas/operations.js';
import './areas/expenses.js';
import './areas/backup.js';
import './areas/settings.js';
import './ui/delete.js';
import { cloneSeed } from './logic/seed.js';
import { replaceDoc } from './store/document.js';
import { loadDB } from './store/database.js';
import { LANGKEY, readKey } from './store/local-keys.js';
import { listenToOtherWindows } from './store/sync.js';
import { $ } from './ui/dom.js';
import { listenForActions } from './ui/actions.js';
import { drawPage } from './ui/shell.js';
import { save } from './ui/changes.js';
import { applyTheme, setLang, startClock } from './ui/frame.js';
import { bindAccountForms, pointDownloadLinks, prepareInstallButton, reenter, siteFootText } from './account.js';

function registerWorker() {
  if (!('serviceWorker' in navigator)) return;
  const start = () => navigator.serviceWorker.register('sw.js').catch(() => { /* file pages get no worker */ });
  if (document.readyState === 'complete') start();
  else window.addEventListener('load', start);
}

// Another window of this profile saved: take its document.
async function takeOtherWindowsSave() {
  const stored = await loadDB();
  if (!stored) return;
  replaceDoc(stored);
  drawPage();
}

async function init() {
  // The account forms work from the first moment; a login that succeeds earlier waits for the data.
  let dataLoaded;
  bindAccountForms(new Promise((resolve) => { dataLoaded = resolve; }));
  replaceDoc((await loadDB()) || cloneSeed());
  await save();
  setLang(readKey(LANGKEY) || 'bn');
  prepareInstallButton();
  pointDownloadLinks();
  $('#siteFoot').textContent = siteFootText();
  listenForActions();
  applyTheme();
  startClock();
  registerWorker();
  listenToOtherWindows(takeOtherWindowsSave);
  reenter();
  dataLoaded();
}

init();
