/*
 * A form that edits a stored record writes only the fields the landlord changed against the record
 * as the form opened; every other field keeps what another window may have saved meanwhile. When
 * another window changed the record since the form opened, the page says so after the save: which
 * fields kept the other window's values, and which both changed (this save's value stands then,
 * being the later one).
 */
import { formSave } from '../logic/form-save.js';
import { copyValue, diffRecord } from '../logic/operations.js';
import { isPlainRecord } from '../logic/values.js';
import { recordById } from '../store/document.js';
import { fieldLabel } from '../logic/field-labels.js';
import { showMergeNotice } from './merge-notice.js';

let opened = null;

// The form's fields as it showed them: a field left as shown was not changed, even where the form
// writes it in another form than it was stored (a phone's digits, say).
function shownValues() {
  const values = new Map();
  for (const input of document.querySelectorAll('#modalRoot input, #modalRoot select, #modalRoot textarea')) if (input.id) values.set(input.id, input.value);
  return values;
}

// Called as a form opens on a stored record (nothing for a new one), before the form is drawn.
export function noteOpenedRecord(collection, record) {
  opened = isPlainRecord(record) ? { collection, id: record.id, record: copyValue(record), shown: null } : null;
  if (opened) {
    const form = opened;
    queueMicrotask(() => { form.shown = shownValues(); });
  }
}

// The fields the landlord changed: those whose field on the form (`inputs`: member → input id)
// shows something else than at the opening; members without a field on the form by their value.
function changedFields(before, edited, inputs) {
  const fields = diffRecord(before, { ...before, ...edited });
  if (!opened.shown) return fields;
  for (const member of Object.keys(fields)) {
    const input = inputs[member] ? document.getElementById(inputs[member]) : null;
    if (input && opened.shown.has(input.id) && opened.shown.get(input.id) === input.value) delete fields[member];
  }
  return fields;
}

function writeFields(record, fields) {
  for (const [name, value] of Object.entries(fields)) {
    if (value === null) delete record[name];
    else record[name] = copyValue(value);
  }
}

/*
 * The save of a form's record (`edited`: the whole record as the form reads it) as a change for
 * `commit`: onto the stored record of its id, only the fields the form changed (`inputs` names the
 * form's field of each member); a record not stored
 * (new, or deleted in another window meanwhile) is added whole through `add`.
 */
export function editedRecordChange(collection, edited, add, inputs = {}) {
  const before = opened && opened.collection === collection && opened.id === edited.id ? opened.record : null;
  const current = recordById(collection, edited.id);
  const merged = before ? formSave(before, current || null, { ...before, ...changedFields(before, edited, inputs) }) : null;
  const change = () => {
    const stored = recordById(collection, edited.id);
    if (stored && merged) writeFields(stored, merged.fields);
    else if (stored) Object.assign(stored, edited);
    else add(before ? { ...before, ...edited } : edited);
  };
  const tell = () => {
    if (!merged || (merged.changedElsewhere.length === 0)) return;
    const names = (fields, language) => fields.map((field) => fieldLabel(collection, field, language)).join(', ');
    const kept = merged.changedElsewhere.filter((field) => !merged.bothChanged.includes(field));
    const lines = [['এই তথ্য ফর্ম খোলার পর অন্য একটি উইন্ডোতে বদলানো হয়েছে।', 'This record was changed in another window after the form opened.']];
    if (kept.length) lines.push([`সেখানকার পরিবর্তন রাখা হয়েছে: ${names(kept, 'bn')}`, `Its changes were kept: ${names(kept, 'en')}`]);
    if (merged.bothChanged.length) {
      lines.push([`দুই উইন্ডোতেই বদলানো হয়েছে, এখানকারটি রাখা হয়েছে: ${names(merged.bothChanged, 'bn')}`,
        `Changed in both windows, this window's value stands: ${names(merged.bothChanged, 'en')}`]);
    }
    showMergeNotice(lines);
  };
  return { change, tell };
}
