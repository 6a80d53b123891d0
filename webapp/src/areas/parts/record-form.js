// The plain record forms of the operations areas: cells in a grid, Cancel and Save.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { addRecord } from '../../store/document.js';
import { modal } from '../../ui/dialog.js';
import { cancelAndSave } from '../../ui/builders.js';
import { commit } from '../../ui/changes.js';

// Opens a record form whose save button runs the action `saveId`; Cancel closes it with nothing saved.
export function recordForm(title, cells, saveId) {
  modal(title, html`<div class="formgrid">${cells}</div>`, cancelAndSave(saveId, tr('সংরক্ষণ', 'Save')));
}

export function keepRecord(name, record) {
  commit(() => addRecord(name, record));
}
