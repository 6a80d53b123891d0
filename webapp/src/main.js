// Start-up: every area registers its views, forms and actions on import; then `init` runs once.
import './areas/units.js';
import './areas/unit-batch.js';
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
import './ui/date-entry.js';
import './ui/building-choice.js';
import { awaitStartChoice } from './areas/start-choice.js';
import { replaceDoc } from './store/document.js';
import { loadDocument } from './store/persist.js';
import { LANGKEY, readKey } from './store/local-keys.js';
import { listenToOtherWindows } from './store/sync.js';
import { $ } from './ui/dom.js';
import { listenForActions } from './ui/actions.js';
import { followOtherWindow, save } from './ui/changes.js';
import { applyTheme, setLang, startClock } from './ui/frame.js';
import { bindAccountForms, pointDownloadLinks, prepareInstallButton, reenter, siteFootText } from './account.js';

function registerWorker() {
  if (!('serviceWorker' in navigator)) return;
  const start = () => navigator.serviceWorker.register('sw.js').catch(() => { /* file pages get no worker */ });
  if (document.readyState === 'complete') start();
  else window.addEventListener('load', start);
}

async function init() {
  // The account forms work from the first moment; a login that succeeds earlier waits for the data.
  let dataLoaded;
  bindAccountForms(new Promise((resolve) => { dataLoaded = resolve; }));
  const { doc, needsSave } = await loadDocument();
  // A device without data stores nothing until the landlord says how to begin (after login).
  if (doc) {
    replaceDoc(doc);
    // Only a moved or rescued document is written; one just read stays as it is.
    if (needsSave) await save();
  } else {
    awaitStartChoice();
  }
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
}

init();
