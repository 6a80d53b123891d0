// The delete behind every list's Delete button: one record goes. A lease that goes frees its unit;
// a tenant who goes while holding an active lease moves out today, with the lease settled.
import { tr } from '../logic/language.js';
import { hasOwn } from '../logic/values.js';
import { monthKey, today } from '../logic/dates.js';
import { activeLeasesOf, removeLease, removeTenant } from '../logic/lease-life.js';
import { currentDoc } from '../store/document.js';
import { commit } from './changes.js';

function deleteTenant(id) {
  const holding = activeLeasesOf(currentDoc(), id).length > 0;
  const question = holding
    ? tr('এই ভাড়াটিয়ার সক্রিয় চুক্তি আছে। আজকের তারিখে চুক্তি শেষ করে (জামানত ও অগ্রিম বকেয়ার সাথে সমন্বয় করে) ভাড়াটিয়াকে মুছবেন?',
      'This tenant holds an active agreement. End it today, settling deposit and advance against the balance, and delete the tenant?')
    : tr('এই তথ্য মুছবেন?', 'Delete this record?');
  if (!confirm(question)) return;
  commit((doc) => removeTenant(doc, id, today(), monthKey()));
}

function deleteRecord(collection, id) {
  if (collection === 'tenants') {
    deleteTenant(id);
    return;
  }
  if (!confirm(tr('এই তথ্য মুছবেন?', 'Delete this record?'))) return;
  if (collection === 'leases') {
    commit((doc) => removeLease(doc, id));
    return;
  }
  if (!Array.isArray(hasOwn(currentDoc(), collection) ? currentDoc()[collection] : null)) return;
  // A record already gone still saves and redraws.
  commit((doc) => {
    const list = hasOwn(doc, collection) && Array.isArray(doc[collection]) ? doc[collection] : [];
    const at = list.findIndex((record) => record && record.id === id);
    if (at >= 0) list.splice(at, 1);
  });
}

export const deleteWiring = {
  actions: [
    ['data-deltype', (button) => deleteRecord(button.getAttribute('data-deltype'), button.getAttribute('data-delid'))]
  ]
};
