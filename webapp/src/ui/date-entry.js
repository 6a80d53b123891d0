// The calendar behind each typed date or month (see `field`): the button opens the browser's own
// picker on what is typed so far, and a pick is written into the typed field as stored text, with the
// change event the form listens for.
import { typedDate } from '../logic/checks.js';

function openPicker(button) {
  const typed = document.getElementById(button.dataset.pickdate);
  const picker = button.parentElement.querySelector('.datePick');
  if (!typed || !picker) return;
  picker.value = typedDate(typed.value, typed.dataset.datekind) || '';
  try {
    picker.showPicker();
  } catch (e) {
    // A browser without the picker leaves the typed field as the way in.
    typed.focus();
  }
}

function takePicked(picker) {
  const typed = document.getElementById(picker.dataset.pickfor);
  if (!typed || !picker.value) return;
  typed.value = picker.value;
  typed.dispatchEvent(new Event('change', { bubbles: true }));
  typed.focus();
}

export const dateEntryWiring = {
  actions: [
    ['data-pickdate', openPicker],
    ['data-pickfor', takePicked, 'change']
  ]
};
