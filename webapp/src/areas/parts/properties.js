// The buildings the landlord describes: name, address, owner or manager, phone and notes, listed in
// the settings. A building known only by its units' name becomes a record when first edited.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { digitsText, numberText } from '../../logic/format.js';
import { uid } from '../../logic/ids.js';
import { PROBLEMS } from '../../logic/checks.js';
import { propertyList, propertyNameTaken, removeProperty, storeProperty, unitsOfProperty } from '../../logic/properties.js';
import { currentDoc } from '../../store/document.js';
import { textIn } from '../../ui/dom.js';
import { formCheck } from '../../ui/form-check.js';
import { modal } from '../../ui/dialog.js';
import { cancelAndSave, field, notesCell, table, textInputCell } from '../../ui/builders.js';
import { commit } from '../../ui/changes.js';

const NAME_TAKEN = ['এই নামে আরেকটি ভবন আছে', 'Another building has this name'];

function buildingRow(building) {
  const units = unitsOfProperty(currentDoc(), building).length;
  const key = building.id || building.name;
  return html`
    <tr>
      <td><b>${building.name}</b></td>
      <td>${building.address}</td>
      <td>${building.owner}${building.phone ? html` • ${digitsText(building.phone)}` : ''}</td>
      <td>${numberText(units)}</td>
      <td><button class="ghost mini" data-editproperty="${key}" data-propertyid="${building.id}">✎ ${tr('সম্পাদনা', 'Edit')}</button>
        ${building.id && units === 0 ? html`<button class="danger mini" data-delproperty="${building.id}">${tr('মুছুন', 'Delete')}</button>` : ''}</td>
    </tr>`;
}

export function propertiesPanel() {
  const rows = propertyList(currentDoc()).map(buildingRow);
  return html`
    <div class="panel" id="propertiesPanel">
      <div class="rowline"><h3>${tr('ভবনসমূহ', 'Buildings')}</h3>
        <button class="primary mini" id="addProperty" data-editproperty="" data-propertyid="">＋ ${tr('নতুন ভবন', 'Add building')}</button></div>
      <p class="formNote">${tr('প্রতিটি ভবনের রসিদ, বিবরণী ও ফরমে সেই ভবনের নাম ও ঠিকানা থাকে।', "Each building's receipts, statements and forms carry its own name and address.")}</p>
      ${table([tr('ভবন', 'Building'), tr('ঠিকানা', 'Address'), tr('মালিক/ব্যবস্থাপক', 'Owner / manager'), tr('ইউনিট', 'Units'), tr('কার্যক্রম', 'Action')], rows)}
    </div>`;
}

function formProperty(button) {
  const id = button.dataset.propertyid;
  const formerName = id ? '' : button.dataset.editproperty;
  const building = propertyList(currentDoc()).find((item) => (id ? item.id === id : item.id === '' && item.name === formerName))
    || { id: '', name: '', address: '', owner: '', phone: '', note: '' };
  modal(building.name ? tr('ভবনের তথ্য', 'Building details') : tr('নতুন ভবন', 'New building'), html`
    <div class="formgrid" data-property="${id}" data-formername="${formerName}">
      ${field('prName', tr('ভবনের নাম', 'Building name'), building.name)}
      ${field('prOwner', tr('মালিক/ব্যবস্থাপক', 'Owner / manager'), building.owner)}
      ${field('prPhone', tr('মোবাইল', 'Phone'), building.phone)}
      ${textInputCell('prAddress', tr('ঠিকানা', 'Address'), building.address, 'span3')}
      ${notesCell('prNote', tr('নোট', 'Note'))}
    </div>`,
  cancelAndSave('saveProperty', tr('সংরক্ষণ', 'Save')));
  document.getElementById('prNote').value = building.note;
  shownBuilding = { ...building };
}

// The building as its form showed it: a save writes only what was typed over it, so that another
// window's change of another field stands.
let shownBuilding = null;

function saveProperty() {
  const grid = document.querySelector('.modal [data-formername]');
  const target = { id: grid.dataset.property, formerName: grid.dataset.formername };
  const check = formCheck();
  const name = textIn('prName');
  if (name === '') check.note('prName', PROBLEMS.required);
  else if (propertyNameTaken(currentDoc(), target, name)) check.note('prName', NAME_TAKEN);
  if (!check.passed()) return;
  const typed = { name, address: textIn('prAddress'), owner: textIn('prOwner'), phone: textIn('prPhone'), note: textIn('prNote') };
  const shown = target.id && shownBuilding && shownBuilding.id === target.id ? shownBuilding : null;
  const fields = shown ? Object.fromEntries(Object.entries(typed).filter(([key, value]) => value !== (shown[key] ?? ''))) : typed;
  commit((doc) => storeProperty(doc, target, fields, () => uid('P')));
}

function deleteProperty(button) {
  if (!confirm(tr('এই ভবন মুছবেন?', 'Delete this building?'))) return;
  commit((doc) => removeProperty(doc, button.dataset.delproperty));
}

export const propertiesWiring = {
  actions: [
    ['data-editproperty', formProperty],
    ['saveProperty', saveProperty],
    ['data-delproperty', deleteProperty]
  ]
};
