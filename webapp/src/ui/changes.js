// The one path of every change: edit the document, start saving it, draw what depends on it.
import { currentDoc, markChanged } from '../store/document.js';
import { storeDocument } from '../store/database.js';
import { announceSave } from '../store/sync.js';
import { showSaveWarning } from './save-warning.js';
import { drawPage } from './shell.js';
import { closeFormOrRefresh } from './dialog.js';

let saveCount = 0;
let settledSave = 0;

// Resolves true once the document is kept on the device.
export async function save() {
  const number = ++saveCount;
  const stored = await storeDocument(currentDoc());
  // Saves may settle out of order; only the newest settled one decides the warning.
  if (number > settledSave) {
    settledSave = number;
    showSaveWarning(!stored);
  }
  if (stored) announceSave();
  return stored;
}

// `change` edits the document in place (or replaces it through `replaceDoc`). The view and the
// navigation are drawn at once, without waiting for the save; the form that made the change closes
// and a showing detail window follows. The result is the save's.
export function commit(change) {
  change(currentDoc());
  markChanged();
  const saving = save();
  closeFormOrRefresh();
  drawPage();
  return saving;
}
