// The backup file: downloading the whole document, restoring one.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { today } from '../logic/dates.js';
import { backupDocument } from '../logic/backup-check.js';
import { currentDoc, replaceDoc } from '../store/document.js';
import { onAction } from '../ui/actions.js';
import { head } from '../ui/builders.js';
import { drawPage, drawsEveryView, registerView } from '../ui/shell.js';
import { saveFailed, showSaveWarning } from '../ui/save-warning.js';
import { commit, save } from '../ui/changes.js';

export function backup() {
  return html`
    ${head(tr('ব্যাকআপ ও রিস্টোর', 'Backup & Restore'), tr('লোকাল ডেটা JSON ফাইলে সংরক্ষণ ও পুনরুদ্ধার', 'Save and restore local data as JSON'))}
    <div class="panel"><h3>${tr('লোকাল ডেটা নিরাপত্তা', 'Local data safety')}</h3>
      <p>${tr('ভাড়াটিয়ার ছবি ও পরিচয়পত্রসহ সব ব্যবসায়িক তথ্য এই ডিভাইসের IndexedDB-তে থাকে। নিয়মিত ব্যাকআপ ডাউনলোড করে রাখুন।', 'Tenant photos, ID copies and business data stay in this device IndexedDB. Download backups regularly.')}</p>
      <div class="toolbar">
        <button id="downloadBackup" class="primary" data-action="downloadBackup">⬇ ${tr('ব্যাকআপ ডাউনলোড', 'Download backup')}</button>
        <label class="ghost uploadBtn">⬆ ${tr('ব্যাকআপ রিস্টোর', 'Restore backup')}<input id="restoreFile" type="file" accept="application/json" data-action="restoreBackup"></label>
      </div>
    </div>`;
}

function downloadBackup() {
  const url = URL.createObjectURL(new Blob([JSON.stringify(currentDoc(), null, 2)], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = 'Tovra-House-Rent-Backup-' + today() + '.json';
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// A file that is no backup, or a document that cannot be drawn or stored, leaves the current
// document in force in memory and in storage.
async function restoreBackup(input) {
  const file = input.files && input.files[0];
  if (!file) return;
  const refuse = () => {
    input.value = '';
    alert(tr('ব্যাকআপ ফাইল সঠিক নয়', 'Invalid backup file'));
  };
  let doc = null;
  try { doc = backupDocument(await file.text()); } catch (error) { doc = null; }
  if (!doc) {
    refuse();
    return;
  }
  const previous = currentDoc();
  const warned = saveFailed();
  replaceDoc(doc);
  const drawable = drawsEveryView();
  replaceDoc(previous);
  if (!drawable) {
    refuse();
    return;
  }
  let stored;
  try {
    stored = await commit(() => replaceDoc(doc));
  } catch (error) {
    // Drawn off the page but not on it: the previous document goes back into storage and view.
    replaceDoc(previous);
    await save();
    drawPage();
    refuse();
    return;
  }
  if (!stored) {
    // Nothing of the file was stored, so the stored document is still the previous one.
    replaceDoc(previous);
    showSaveWarning(warned);
    drawPage();
    refuse();
    return;
  }
  alert(tr('ব্যাকআপ রিস্টোর হয়েছে', 'Backup restored'));
}

registerView('backup', backup);
onAction('downloadBackup', downloadBackup);
onAction('restoreBackup', restoreBackup, 'change');
