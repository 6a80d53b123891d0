// Properties and units: the cards and the unit form.
import { html } from '../logic/html.js';
import { linkUnit } from '../logic/properties.js';
import { tr } from '../logic/language.js';
import { digitsText, money } from '../logic/format.js';
import { storedOr } from '../logic/values.js';
import { uid } from '../logic/ids.js';
import { addRecord, settingsRecord, unitById } from '../store/document.js';
import { chosenBuilding, shownRecords } from '../store/building-choice.js';
import { textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { modal } from '../ui/dialog.js';
import { addBtn, badge, cancelAndSave, choiceList, delBtn, field, head, textArea } from '../ui/builders.js';
import { cardGrid, listPage, pagedList } from '../ui/list-controls.js';
import { commit } from '../ui/changes.js';
import { editedRecordChange, noteOpenedRecord } from '../ui/record-edit.js';

const UNIT_STATUSES = [['available', 'খালি'], ['occupied', 'ভাড়াকৃত'], ['maintenance', 'মেরামত']];

function unitCard(unit) {
  return html`
    <div class="unit-card">
      <div class="rowline"><div><h4>${digitsText(unit.unit)}</h4><small>${unit.property} • ${digitsText(unit.floor)}</small></div>${badge(unit.status)}</div>
      <p>${unit.type}</p><p>${unit.meters}</p><p>${unit.note}</p>
      <p class="price">${money(unit.rent)} + ${money(unit.service)} ${tr('সার্ভিস', 'service')}</p>
      <div class="guest-actions"><button class="ghost mini" data-editunit="${unit.id}">${tr('এডিট', 'Edit')}</button>${delBtn('units', unit.id)}</div>
    </div>`;
}

export function units() {
  const page = listPage('units', shownRecords('units'));
  return html`
    ${head(tr('বাড়ি/ফ্ল্যাট/ইউনিট', 'Properties & Units'),
      tr('ভবন, তলা, ফ্ল্যাট, মাসিক ভাড়া ও বর্তমান অবস্থা', 'Buildings, floors, units, rent and live status'),
      html`${addBtn('unit', tr('নতুন ইউনিট', 'Add unit'))} ${addBtn('unitBatch', tr('একসাথে অনেক ইউনিট', 'Add many units'))}`)}
    ${pagedList(page, ['ইউনিট, ভবন, তলা বা মিটার', 'unit, property, floor or meter'], cardGrid(page, 'unit-grid', unitCard))}`;
}

export function formUnit(id) {
  const unit = unitById(id);
  noteOpenedRecord('units', unit);
  const settingsName = settingsRecord().name;
  // A new unit is proposed for the building shown.
  const proposed = chosenBuilding() || settingsName;
  modal(unit ? tr('ইউনিট এডিট', 'Edit Unit') : tr('নতুন ইউনিট', 'New Unit'), html`
    <div class="formgrid">
      ${field('uProperty', tr('বাড়ি/ভবনের নাম', 'Property'), unit ? storedOr(unit.property, settingsName) : proposed)}
      ${field('uUnit', tr('ফ্ল্যাট/ইউনিট', 'Unit'), unit ? unit.unit : '')}
      ${field('uFloor', tr('তলা', 'Floor'), unit ? unit.floor : '')}
      ${field('uType', tr('ধরন', 'Type'), unit ? storedOr(unit.type, '২ বেডরুম') : '২ বেডরুম')}
      ${field('uRent', tr('মাসিক ভাড়া', 'Monthly rent'), unit ? storedOr(unit.rent, 0) : 0, 'number')}
      ${field('uService', tr('সার্ভিস চার্জ', 'Service charge'), unit ? storedOr(unit.service, 0) : 0, 'number')}
      ${choiceList('uStatus', tr('অবস্থা', 'Status'), UNIT_STATUSES,
        unit ? UNIT_STATUSES.findIndex(([code]) => code === unit.status) : 0)}
      ${field('uMeters', tr('মিটার/ইউটিলিটি নম্বর', 'Meter / utility no.'), unit ? unit.meters : '')}
      ${textArea('uNote', tr('নোট', 'Note'), unit ? unit.note : '', 'span2')}
    </div>`,
  cancelAndSave('saveUnit', tr('সংরক্ষণ', 'Save'), unit ? unit.id : ''));
}

const UNIT_INPUTS = {
  property: 'uProperty', unit: 'uUnit', floor: 'uFloor', type: 'uType', rent: 'uRent', service: 'uService', status: 'uStatus', meters: 'uMeters', note: 'uNote'
};

const UNIT_MISSING = ['ইউনিট নম্বর দিন', 'Enter unit'];

function saveUnit(button) {
  const check = formCheck();
  const code = textIn('uUnit').trim();
  if (!code) check.note('uUnit', UNIT_MISSING);
  const rent = check.amount('uRent');
  const service = check.amount('uService');
  if (!check.passed()) {
    if (!code) alert(tr(...UNIT_MISSING));
    return;
  }
  // Looked up again: another window's save may have replaced the document while the form was open.
  const unit = unitById(button.dataset.record);
  const record = {
    id: unit ? unit.id : uid('U'),
    property: textIn('uProperty'),
    unit: code,
    floor: textIn('uFloor'),
    type: textIn('uType'),
    rent,
    service,
    status: textIn('uStatus'),
    meters: textIn('uMeters'),
    note: textIn('uNote')
  };
  const edit = editedRecordChange('units', record, (whole) => addRecord('units', whole), UNIT_INPUTS);
  commit((doc) => {
    edit.change();
    linkUnit(doc, unitById(record.id));
  });
  edit.tell();
}

export const unitsWiring = {
  views: { units },
  forms: { unit: () => formUnit() },
  actions: [
    ['data-editunit', (button) => formUnit(button.dataset.editunit)],
    ['saveUnit', saveUnit]
  ]
};
