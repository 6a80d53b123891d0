// The building an expense or a notice is for, asked only once the units name several buildings.
// The chosen building is proposed; "All buildings" leaves the record shared by every building.
import { tr } from '../../logic/language.js';
import { buildingList, chosenBuilding, severalBuildings } from '../../store/building-choice.js';
import { choiceCell, choiceOption } from '../../ui/builders.js';

export function buildingCell(id) {
  if (!severalBuildings()) return '';
  const chosen = chosenBuilding();
  return choiceCell(id, tr('ভবন', 'Building'), [
    choiceOption('', tr('সব ভবন', 'All buildings'), chosen === ''),
    ...buildingList().map((name) => choiceOption(name, name, name === chosen))
  ]);
}

// The member the record keeps, when the form asked for it.
export function buildingMember(id) {
  const select = document.getElementById(id);
  return select ? { property: select.value } : {};
}
