// The backup file: downloading the whole document with its pictures, restoring one after showing
// what it holds, bringing back what the last restore replaced, and the reminder to back up.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText, numberText } from '../logic/format.js';
import { today } from '../logic/dates.js';
import { COLLECTIONS, backupDocument, documentSummary } from '../logic/backup-check.js';
import { backupDue } from '../logic/backup-reminder.js';
import { currentDoc, replaceDoc } from '../store/document.js';
import { keptSafetyCopy, tenantWithPictures } from '../store/persist.js';
import { backupParts } from '../logic/backup-text.js';
import { backupRecord, noteBackup } from '../store/backup-record.js';
import { closeModal, modal } from '../ui/dialog.js';
import { head, table } from '../ui/builders.js';
import { downloadFile } from '../ui/download-file.js';
import { drawPage, drawsEveryView } from '../ui/shell.js';
import { saveFailed, showSaveWarning } from '../ui/save-warning.js';
import { commit, forgetChange, save } from '../ui/changes.js';

const COLLECTION_NAMES = {
  properties: ['ভবন', 'Properties'], units: ['ইউনিট', 'Units'], tenants: ['ভাড়াটিয়া', 'Tenants'], leases: ['চুক্তি', 'Agreements'],
  payments: ['আদায়', 'Payments'], utilities: ['ইউটিলিটি বিল', 'Utility bills'], vehicles: ['গাড়ি', 'Vehicles'],
  maintenance: ['মেরামত', 'Maintenance'], visitors: ['ভিজিটর', 'Visitors'], expenses: ['খরচ', 'Expenses'], notices: ['নোটিশ', 'Notices']
};

function reminderLine() {
  const record = backupRecord();
  const { due, days, changes } = backupDue(record, today());
  const last = record.date
    ? html`${tr('শেষ ব্যাকআপ', 'Last backup')}: <b>${dateText(record.date)}</b> • ${tr('এরপর পরিবর্তন', 'changes since')}: ${numberText(changes)}`
    : tr('এই ডিভাইসে এখনও কোনো ব্যাকআপ নেওয়া হয়নি।', 'No backup has been downloaded on this device yet.');
  const reminder = due
    ? html`<p class="notice backupReminder" id="backupReminder">${record.date
      ? tr(`শেষ ব্যাকআপের পর ${numberText(days)} দিন ও ${numberText(changes)}টি পরিবর্তন হয়েছে। এখনই একটি ব্যাকআপ ডাউনলোড করুন।`,
        `${numberText(days)} days and ${numberText(changes)} changes since the last backup. Download one now.`)
      : tr('তথ্য হারানো এড়াতে এখনই একটি ব্যাকআপ ডাউনলোড করুন।', 'Download a backup now so that nothing can be lost.')}</p>`
    : '';
  return html`<p id="lastBackup">${last}</p>${reminder}`;
}

function undoPanel() {
  const copy = keptSafetyCopy();
  if (!copy) return '';
  const { counts, newest } = documentSummary(copy);
  return html`
    <div class="panel" id="safetyCopy"><h3>${tr('শেষ রিস্টোরের আগের ডেটা', 'Data from before the last restore')}</h3>
      <p>${tr('ভাড়াটিয়া', 'Tenants')}: ${numberText(counts.tenants)} • ${tr('চুক্তি', 'Agreements')}: ${numberText(counts.leases)} • ${tr('আদায়', 'Payments')}: ${numberText(counts.payments)} • ${tr('সর্বশেষ তারিখ', 'Newest date')}: ${newest ? dateText(newest) : '—'}</p>
      <div class="toolbar"><button id="undoRestore" class="ghost" data-action="undoRestore">↶ ${tr('আগের ডেটা ফিরিয়ে আনুন', 'Bring that data back')}</button></div>
    </div>`;
}

export function backup() {
  return html`
    ${head(tr('ব্যাকআপ ও রিস্টোর', 'Backup & Restore'), tr('লোকাল ডেটা JSON ফাইলে সংরক্ষণ ও পুনরুদ্ধার', 'Save and restore local data as JSON'))}
    <div class="panel"><h3>${tr('লোকাল ডেটা নিরাপত্তা', 'Local data safety')}</h3>
      <p>${tr('ভাড়াটিয়ার ছবি ও পরিচয়পত্রসহ সব ব্যবসায়িক তথ্য এই ডিভাইসের IndexedDB-তে থাকে। নিয়মিত ব্যাকআপ ডাউনলোড করে রাখুন।', 'Tenant photos, ID copies and business data stay in this device IndexedDB. Download backups regularly.')}</p>
      ${reminderLine()}
      <div class="toolbar">
        <button id="downloadBackup" class="primary" data-action="downloadBackup">⬇ ${tr('ব্যাকআপ ডাউনলোড', 'Download backup')}</button>
        <label class="ghost uploadBtn">⬆ ${tr('ব্যাকআপ রিস্টোর', 'Restore backup')}<input id="restoreFile" type="file" accept="application/json" data-action="restoreBackup"></label>
      </div>
    </div>
    ${undoPanel()}`;
}

// The file holds every picture inline, as backups always did, whatever the device keeps them in.
async function downloadBackup() {
  const parts = await backupParts(currentDoc(), tenantWithPictures);
  downloadFile(parts, 'application/json', 'Tovra-House-Rent-Backup-' + today() + '.json');
  noteBackup(today());
  drawPage();
}

function refuse(input) {
  if (input) input.value = '';
  alert(tr('ব্যাকআপ ফাইল সঠিক নয়', 'Invalid backup file'));
}

// The file set against what is stored, collection by collection, before anything is replaced.
function askToRestore(doc, input) {
  const file = documentSummary(doc);
  const stored = documentSummary(currentDoc());
  const rows = COLLECTIONS.map((name) => html`
    <tr><td>${tr(...COLLECTION_NAMES[name])}</td><td>${numberText(file.counts[name])}</td><td>${numberText(stored.counts[name])}</td></tr>`);
  rows.push(html`<tr><td><b>${tr('সর্বশেষ তারিখ', 'Newest date')}</b></td><td><b>${file.newest ? dateText(file.newest) : '—'}</b></td><td><b>${stored.newest ? dateText(stored.newest) : '—'}</b></td></tr>`);
  pendingRestore = { doc, input };
  modal(tr('ব্যাকআপ রিস্টোর করবেন?', 'Restore this backup?'), html`
    <p class="formNote">${tr('রিস্টোর করলে এই ডিভাইসের বর্তমান তথ্যের জায়গায় ফাইলের তথ্য বসবে। বর্তমান তথ্য একটি নিরাপত্তা কপিতে থাকবে, যা এক ক্লিকে ফিরিয়ে আনা যাবে।',
      'Restoring puts the file in place of the data on this device. The data now on the device is kept as a safety copy that one click brings back.')}</p>
    <div class="restoreCompare">${table([tr('তথ্য', 'Records'), tr('ফাইলে', 'In the file'), tr('এখন ডিভাইসে', 'On this device now')], rows)}</div>`,
  html`
    <button class="ghost" id="cancelModal" data-action="cancelRestore">${tr('বাতিল', 'Cancel')}</button>
    <button class="primary" id="confirmRestore" data-action="confirmRestore">${tr('রিস্টোর করুন', 'Restore')}</button>`,
  { onClose: () => { if (pendingRestore && pendingRestore.input) pendingRestore.input.value = ''; pendingRestore = null; } });
}

let pendingRestore = null;

// A file that is no backup, or a document that cannot be drawn, is refused before anything changes.
async function restoreBackup(input) {
  const file = input.files && input.files[0];
  if (!file) return;
  let doc = null;
  try { doc = backupDocument(await file.text()); } catch (error) { doc = null; }
  if (!doc) {
    refuse(input);
    return;
  }
  const previous = currentDoc();
  replaceDoc(doc);
  const drawable = drawsEveryView();
  replaceDoc(previous);
  if (!drawable) {
    refuse(input);
    return;
  }
  askToRestore(doc, input);
}

/*
 * Puts `doc` in place of the document; what it replaced becomes the safety copy (`safety` gives
 * it, or null to keep none). If the new document cannot be drawn or stored, the previous one stays
 * in force in memory and in storage. Resolves whether it was stored.
 */
async function replaceWhole(doc, keepReplaced) {
  const previous = currentDoc();
  const warned = saveFailed();
  let replaced = null;
  const change = (current) => {
    replaced = current;
    replaceDoc(doc);
  };
  let stored;
  try {
    stored = await commit(change, { safety: () => (keepReplaced ? replaced : null) });
  } catch (error) {
    // Drawn off the page but not on it: the previous document goes back into storage and view.
    forgetChange(change);
    replaceDoc(previous);
    await save();
    drawPage();
    return false;
  }
  if (!stored) {
    // Nothing of the file was stored, so the stored document is still the previous one.
    forgetChange(change);
    replaceDoc(previous);
    showSaveWarning(warned);
    drawPage();
    return false;
  }
  // The view was drawn before the write ended; the kept copy is known only now.
  drawPage();
  return true;
}

async function confirmRestore() {
  if (!pendingRestore) return;
  const { doc, input } = pendingRestore;
  pendingRestore = null;
  closeModal();
  if (input) input.value = '';
  if (await replaceWhole(doc, true)) alert(tr('ব্যাকআপ রিস্টোর হয়েছে', 'Backup restored'));
  else refuse(null);
}

async function undoRestore() {
  const copy = keptSafetyCopy();
  if (!copy || !confirm(tr('শেষ রিস্টোরের আগের ডেটা ফিরিয়ে আনবেন? এখনকার ডেটা তার জায়গায় যাবে।',
    'Bring back the data from before the last restore? It takes the place of the data now on the device.'))) return;
  if (await replaceWhole(copy, false)) alert(tr('আগের ডেটা ফিরে এসেছে', 'The earlier data is back'));
}

export const backupWiring = {
  views: { backup },
  actions: [
    ['downloadBackup', downloadBackup],
    ['restoreBackup', restoreBackup, 'change'],
    ['confirmRestore', confirmRestore],
    ['cancelRestore', closeModal],
    ['undoRestore', undoRestore]
  ]
};
