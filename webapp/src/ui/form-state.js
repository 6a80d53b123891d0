// What a form holds, as one text, so that the form at closing can be told from the form at opening.

// A control the person fills; hidden helpers (a calendar behind its typed field) and file pickers
// (emptied after each pick) say nothing of their own.
function filledControls(root) {
  return Array.from(root.querySelectorAll('input, select, textarea'))
    .filter((control) => control.type !== 'file' && control.getAttribute('aria-hidden') !== 'true');
}

// `more` gives what the form keeps outside its controls (pictures picked, say).
export function formState(root, more) {
  const values = filledControls(root).map((control) =>
    (control.type === 'checkbox' || control.type === 'radio' ? control.checked : control.value));
  return JSON.stringify([values, more ? more() : null]);
}
