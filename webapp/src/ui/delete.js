// The generic delete behind every list's Delete button: one record goes, nothing that refers to it.
import { tr } from '../logic/language.js';
import { hasOwn } from '../logic/values.js';
import { currentDoc } from '../store/document.js';
import { onAction } from './actions.js';
import { commit } from './changes.js';

function deleteRecord(collection, id) {
  if (!confirm(tr('এই তথ্য মুছবেন?', 'Delete this record?'))) return;
  const doc = currentDoc();
  const list = hasOwn(doc, collection) ? doc[collection] : null;
  if (!Array.isArray(list)) return;
  // A record already gone still saves and redraws.
  commit(() => {
    const at = list.findIndex((record) => record && record.id === id);
    if (at >= 0) list.splice(at, 1);
  });
}

onAction('data-deltype', (button) => deleteRecord(button.getAttribute('data-deltype'), button.getAttribute('data-delid')));
