// Adding many units of one building at once (logic/unit-batch.js plans them); the form shows, while
// it is filled in, which codes it will add and which the building already has and it skips.
import { html } from '../../logic/html.js';
import { linkUnit } from '../../logic/properties.js';
import { tr } from '../../logic/language.js';
import { digitsText, numberText } from '../../logic/format.js';
import { uidNotIn } from '../../logic/ids.js';
import { planUnitBatch } from '../../logic/unit-batch.js';
import { addRecord, records, settingsRecord } from '../../store/document.js';
import { chosenBuilding } from '../../store/building-choice.js';
import { $, showMarkup, textIn } from '../../ui/dom.js';
import { formCheck } from '../../ui/form-check.js';
import { modal } from '../../ui/dialog.js';
import { cancelAndSave, field } from '../../ui/builders.js';
import { commit } from '../../ui/changes.js';

// Form fields by the names the plan reads.
const FIELDS = {
  building: 'buProperty', floorFrom: 'buFloorFrom', floorTo: 'buFloorTo', flats: 'buFlats', rent: 'buRent', service: 'buService'
};
const DEFAULT_TYPE = '২ বেডরুম';
// A long list of codes is cut short in the form's note.
const CODES_SHOWN = 24;

// A number input holding what is no number reads as empty; '?' keeps it from passing for 0.
function typedValue(id) {
  const input = document.getElementById(id);
  return input.validity && input.validity.badInput ? '?' : input.value;
}

function typed() {
  return Object.fromEntries(Object.entries(FIELDS).map(([name, id]) => [name, typedValue(id)]));
}

function codeList(codes) {
  const shown = codes.slice(0, CODES_SHOWN).map(digitsText).join(', ');
  const rest = codes.length - CODES_SHOWN;
  return rest > 0 ? `${shown} ${tr(`… ও আরও ${numberText(rest)}টি`, `… and ${numberText(rest)} more`)}` : shown;
}

function planNote(plan) {
  if (Object.keys(plan.problems).length && plan.skipped.length === 0) return '';
  const codes = plan.add.map((unit) => unit.unit);
  const adding = codes.length
    ? html`<p id="buAdding">${tr(`নতুন ${numberText(codes.length)}টি ইউনিট`, `${numberText(codes.length)} new unit${codes.length === 1 ? '' : 's'}`)}: <b>${codeList(codes)}</b></p>`
    : '';
  const skipping = plan.skipped.length
    ? html`<p id="buSkipping">${tr(`এই ভবনে আগে থেকেই আছে, বাদ যাবে (${numberText(plan.skipped.length)}টি)`,
      `Already in this building, skipped (${numberText(plan.skipped.length)})`)}: <b>${codeList(plan.skipped)}</b></p>`
    : '';
  return html`${adding}${skipping}`;
}

function showPlan() {
  const note = $('#buPlan');
  if (note) showMarkup(note, planNote(planUnitBatch(typed(), records('units'))));
}

export function formUnitBatch() {
  const watch = html`data-action="showUnitBatch"`;
  modal(tr('একসাথে অনেক ইউনিট', 'Add Many Units'), html`
    <p class="formNote">${tr('প্রতি তলায় A থেকে শুরু করে ফ্ল্যাট: ১ থেকে ৬ তলা, প্রতি তলায় ৪টি দিলে ১A–৬D।',
      'Flats on each floor are lettered from A: floors 1 to 6 with 4 flats each give 1A–6D.')}</p>
    <div class="formgrid">
      ${field('buProperty', tr('বাড়ি/ভবনের নাম', 'Property'), chosenBuilding() || settingsRecord().name, 'text', watch)}
      ${field('buFloorFrom', tr('প্রথম তলা', 'First floor'), 1, 'text', html`inputmode="numeric" ${watch}`)}
      ${field('buFloorTo', tr('শেষ তলা', 'Last floor'), 1, 'text', html`inputmode="numeric" ${watch}`)}
      ${field('buFlats', tr('প্রতি তলায় ফ্ল্যাট', 'Flats per floor'), 4, 'text', html`inputmode="numeric" ${watch}`)}
      ${field('buType', tr('ধরন', 'Type'), DEFAULT_TYPE)}
      ${field('buRent', tr('মাসিক ভাড়া', 'Monthly rent'), 0, 'number')}
      ${field('buService', tr('সার্ভিস চার্জ', 'Service charge'), 0, 'number')}
      <div class="formNote span3" id="buPlan" role="status"></div>
    </div>`,
  cancelAndSave('saveUnitBatch', tr('ইউনিটগুলো সংরক্ষণ', 'Save units')));
  showPlan();
}

function saveUnitBatch() {
  const check = formCheck();
  const values = typed();
  const plan = planUnitBatch(values, records('units'));
  Object.entries(plan.problems).forEach(([name, problem]) => check.note(FIELDS[name], problem));
  if (!check.passed()) return;
  const type = textIn('buType');
  commit((doc) => {
    // Planned again on the document as it now stands: another window may have added units meanwhile.
    const units = records('units');
    const taken = new Set(units.map((unit) => unit && unit.id));
    planUnitBatch(values, units).add.forEach((planned) => {
      const unit = {
        id: uidNotIn('U', taken), property: planned.property, unit: planned.unit, floor: planned.floor, type,
        rent: planned.rent, service: planned.service, status: 'available', meters: '', note: ''
      };
      linkUnit(doc, unit);
      addRecord('units', unit);
    });
  });
}

export const unitBatchWiring = {
  forms: { unitBatch: formUnitBatch },
  actions: [
    ['showUnitBatch', showPlan, 'input'],
    ['saveUnitBatch', saveUnitBatch]
  ]
};
