// The building choice at the top of the page: shown once the units name two buildings or more.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { buildingList, chooseBuilding, chosenBuilding } from '../store/building-choice.js';
import { $, showMarkup } from './dom.js';
import { choiceOption } from './builders.js';
import { drawPage } from './shell.js';

function drawBuildingChoice() {
  const place = $('#buildingPick');
  if (!place) return;
  const names = buildingList();
  if (names.length < 2) {
    showMarkup(place, '');
    return;
  }
  const chosen = chosenBuilding();
  showMarkup(place, html`
    <label for="buildingChoice">${tr('ভবন', 'Building')}</label>
    <select id="buildingChoice" data-action="chooseBuilding">
      ${choiceOption('', tr('সব ভবন', 'All buildings'), chosen === '')}
      ${names.map((name) => choiceOption(name, name, name === chosen))}
    </select>`);
}

function buildingChosen(select) {
  chooseBuilding(select.value);
  drawPage();
  const again = document.getElementById('buildingChoice');
  if (again) again.focus({ preventScroll: true });
}

export const buildingChoiceWiring = {
  actions: [['chooseBuilding', buildingChosen, 'change']],
  frameParts: [drawBuildingChoice]
};
