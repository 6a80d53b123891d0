// Start-up: every module's views, forms and actions are registered here; then `init` runs once.
import { currentDoc, replaceDoc } from './store/document.js';
import { forgetMergedOperations, loadDocument } from './store/persist.js';
import { markOlderWindowMerged, onNewerVersion } from './store/database.js';
import { listenToOtherWindows } from './store/sync.js';
import { takeLinkFromAddress } from './store/sync-fragment.js';
import { $ } from './ui/dom.js';
import { listenForActions, onAction } from './ui/actions.js';
import {
  compactHistory, followOtherWindow, onOtherWindowChange, save, startChanges, takeOlderWindowChanges, takeOperations
} from './ui/changes.js';
import { hideBlockedNotice, newerVersionWiring, showNewerVersion } from './ui/newer-version.js';
import { frameWiring, startClock, startLang } from './ui/frame.js';
import { registerForm, registerFramePart, registerView, shellWiring } from './ui/shell.js';
import { dialogWiring } from './ui/dialog.js';
import { menuWiring } from './ui/menu.js';
import { listExportWiring } from './ui/list-export.js';
import { listControlsWiring } from './ui/list-controls.js';
import { mergeNoticeWiring } from './ui/merge-notice.js';
import { deleteWiring } from './ui/delete.js';
import { dateEntryWiring } from './ui/date-entry.js';
import { buildingChoiceWiring } from './ui/building-choice.js';
import { startSync, syncRunnerWiring } from './ui/sync-runner.js';
import { startSyncStatus, syncStatusWiring } from './ui/sync-status.js';
import { accountWiring, enter, reenter, siteFootText } from './areas/account.js';
import { announceApplication } from './ui/app-loader.js';
import { awaitStartChoice, startChoiceWiring } from './areas/start-choice.js';
import { dashboardWiring } from './areas/dashboard.js';
import { unitsWiring } from './areas/units.js';
import { unitBatchWiring } from './areas/parts/unit-batch.js';
import { tenantsWiring } from './areas/tenants.js';
import { imagesWiring } from './areas/parts/images.js';
import { tenantRegistrationWiring } from './areas/parts/tenant-registration.js';
import { statementWiring } from './areas/parts/statement.js';
import { recordHistoryWiring } from './areas/parts/record-history.js';
import { leasesWiring } from './areas/leases.js';
import { leaseEndWiring } from './areas/parts/lease-end.js';
import { moveInReceiptWiring } from './areas/parts/move-in-receipt.js';
import { rentIncreaseWiring } from './areas/parts/rent-increase.js';
import { paymentsWiring } from './areas/payments.js';
import { utilitiesWiring } from './areas/utilities.js';
import { vehiclesWiring } from './areas/vehicles.js';
import { maintenanceWiring } from './areas/maintenance.js';
import { visitorsWiring } from './areas/visitors.js';
import { expensesWiring } from './areas/expenses.js';
import { noticesWiring } from './areas/notices.js';
import { reportsWiring } from './areas/reports.js';
import { backupWiring } from './areas/backup.js';
import { settingsWiring } from './areas/settings.js';
import { propertiesWiring } from './areas/parts/properties.js';
import { deletedRecordsWiring } from './areas/parts/deleted-records.js';
import { sampleDataWiring } from './areas/parts/sample-data.js';
import { passwordChangeWiring } from './areas/parts/password-change.js';
import { startSyncPanel, syncPanelWiring } from './areas/parts/sync-panel.js';

/*
 * Every module offers the page what it has as one object, its wiring: views by navigation key,
 * forms by `data-add` kind, actions as [name, handler, event] (ui/actions.js), parts of the frame
 * drawn with the navigation, listeners on the document and on other windows' changes. They are all
 * registered here, once, before `init`.
 */
const pageWiring = [
  dialogWiring, menuWiring, shellWiring, listExportWiring, listControlsWiring, newerVersionWiring, mergeNoticeWiring,
  deleteWiring, dateEntryWiring, buildingChoiceWiring, frameWiring, syncRunnerWiring, syncStatusWiring
];
// The views in the menu's order, each followed by the windows and panels of its own.
const viewWiring = [
  dashboardWiring,
  unitsWiring, unitBatchWiring,
  tenantsWiring, imagesWiring, tenantRegistrationWiring, statementWiring, recordHistoryWiring,
  leasesWiring, leaseEndWiring, moveInReceiptWiring, rentIncreaseWiring,
  paymentsWiring, utilitiesWiring, vehiclesWiring, maintenanceWiring, visitorsWiring, expensesWiring, noticesWiring,
  reportsWiring, backupWiring,
  settingsWiring, propertiesWiring, deletedRecordsWiring, sampleDataWiring, passwordChangeWiring, syncPanelWiring
];
// Before and beside the views: the first start's choice and the account forms.
const entryWiring = [startChoiceWiring, accountWiring];

function wire({ views = {}, forms = {}, actions = [], frameParts = [], documentEvents = [], otherWindowChanges = [] }) {
  Object.entries(views).forEach(([key, draw]) => registerView(key, draw));
  Object.entries(forms).forEach(([kind, open]) => registerForm(kind, open));
  actions.forEach(([name, handler, event]) => onAction(name, handler, event));
  frameParts.forEach((draw) => registerFramePart(draw));
  documentEvents.forEach(([type, listener]) => document.addEventListener(type, listener));
  otherWindowChanges.forEach((listener) => onOtherWindowChange(listener));
}

[...pageWiring, ...viewWiring, ...entryWiring].forEach(wire);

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
  // The login page's script took a link the page opened with; one that comes later is taken here too.
  window.addEventListener('hashchange', () => {
    takeLinkFromAddress();
    document.dispatchEvent(new CustomEvent('tovra-entered'));
  });
  onNewerVersion(showNewerVersion);
  const loaded = await loadDocument();
  hideBlockedNotice();
  // A device without data stores nothing until the landlord says how to begin (after login).
  if (loaded.doc) replaceDoc(loaded.doc);
  else awaitStartChoice();
  startChanges(currentDoc(), loaded.meta, loaded.needsSave);
  if (loaded.doc) await mergeLeftChanges(loaded);
  if (loaded.newer) showNewerVersion('newer');
  startLang();
  $('#siteFoot').textContent = siteFootText();
  listenForActions();
  startClock();
  registerWorker();
  listenToOtherWindows(followOtherWindow);
  startSyncStatus();
  startSyncPanel();
  reenter();
  startSync();
  // The login page's forms (login.js) have worked all along; a login they took enters from here.
  announceApplication({ enter });
  if (loaded.doc && !loaded.newer) whenIdle(compactHistory);
}

init();
