// Forms that name a unit offer every unit, the chosen building's first. A choice's value is the
// unit's code, as the record stores it; the option also carries the unit's id, since a code is
// unique only within a building.
import { html } from '../../logic/html.js';
import { buildingName } from '../../logic/buildings.js';
import { unitByCode, unitById } from '../../store/document.js';
import { proposedFirst, severalBuildings } from '../../store/building-choice.js';

// `label` gives the text of a unit's choice; with several buildings the building's name follows it.
export function unitOptions(units, label) {
  const named = severalBuildings();
  return proposedFirst(units, (unit) => buildingName(unit.property)).map((unit) => {
    const text = named && buildingName(unit.property) ? `${label(unit)} • ${buildingName(unit.property)}` : label(unit);
    return html`<option value="${unit.unit}" data-unit="${unit.id}">${text}</option>`;
  });
}

// The unit chosen in a form's list: by the option's id while that unit exists, else by its code.
export function pickedUnit(id) {
  const select = document.getElementById(id);
  const option = select.options[select.selectedIndex];
  if (!option) return undefined;
  return unitById(option.dataset.unit) || unitByCode(option.value);
}

// The member that ties a new record to its unit, when the unit has an id.
export function unitLink(unit) {
  return unit && typeof unit.id === 'string' && unit.id ? { unitId: unit.id } : {};
}
