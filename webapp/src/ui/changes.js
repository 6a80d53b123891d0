/*
 * The one path of every change: edit the document, start saving it, draw what depends on it.
 *
 * Saves of a window run one after another. Each writes the whole document as it stands, on the
 * condition that no other window saved since this one read; when one did, this window takes the
 * stored document and makes its own changes again on it, then writes. So two windows never lose a
 * change made in either. For that, a change must find the records it edits in the document it is
 * given (by id), never keep records from an earlier one.
 */
import { currentDoc, markChanged, replaceDoc } from '../store/document.js';
import { prepareAccounts } from '../store/accounts.js';
import { anotherWindowSaved, loadDocument, persist } from '../store/persist.js';
import { announceSave } from '../store/sync.js';
import { noteSavedChange } from '../store/backup-record.js';
import { showSaveWarning } from './save-warning.js';
import { drawPage } from './shell.js';
import { closeFormOrRefresh } from './dialog.js';

// Changes made in memory and not yet written, oldest first.
const pending = [];
let queue = Promise.resolve();

function inTurn(step) {
  const run = queue.then(step);
  queue = run.catch(() => {});
  return run;
}

// The stored document in place of the one in memory, with this window's unwritten changes made again.
async function takeStored() {
  const { doc } = await loadDocument();
  if (!doc) return;
  replaceDoc(doc);
  for (const change of pending) change(currentDoc());
  markChanged();
  drawPage();
  prepareAccounts();
}

async function writeOut(options) {
  for (;;) {
    const written = pending.length;
    // A restore names the document it replaced only once it has replaced it, perhaps again.
    const safety = typeof options.safety === 'function' ? options.safety() : options.safety;
    const outcome = await persist(currentDoc(), { safety });
    if (outcome.conflict) {
      await takeStored();
      continue;
    }
    if (outcome.stored) {
      pending.splice(0, written);
      noteSavedChange();
    }
    showSaveWarning(!outcome.stored, outcome.picturesLost);
    if (outcome.stored) announceSave();
    return outcome.stored;
  }
}

// Resolves true once the document is kept on the device. `safety` (or a function giving it): see `persist`.
export function save(options = {}) {
  return inTurn(() => writeOut(options));
}

// Another window saved: take what it stored, unless this window has already caught up.
export function followOtherWindow() {
  return inTurn(async () => {
    if (await anotherWindowSaved()) await takeStored();
  });
}

// A change whose result was taken back in memory must not be made again on a stored document.
export function forgetChange(change) {
  const at = pending.indexOf(change);
  if (at >= 0) pending.splice(at, 1);
}

// `change(doc)` edits the document in place (or replaces it through `replaceDoc`). The view and the
// navigation are drawn at once, without waiting for the save; the form that made the change closes
// and a showing detail window follows. The result is the save's.
export function commit(change, options) {
  change(currentDoc());
  markChanged();
  pending.push(change);
  const saving = save(options);
  closeFormOrRefresh();
  drawPage();
  prepareAccounts();
  return saving;
}
