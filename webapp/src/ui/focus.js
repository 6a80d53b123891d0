// Finding controls that take the focus, and a control again after its part of the page was drawn anew.

const FOCUSABLE = 'a[href], button, input, select, textarea, [tabindex]:not([tabindex="-1"])';

// The controls of `root` that Tab reaches, in order: enabled and shown.
export function focusableIn(root) {
  if (!root) return [];
  return Array.from(root.querySelectorAll(FOCUSABLE)).filter((el) =>
    !el.disabled && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden');
}

// The element under `root` that stands for `control` after a redraw: the one with its id, or else
// the first with the same data attributes (such as `data-add="tenant"`).
export function sameControl(control, root) {
  if (control.id) return root.querySelector(`#${CSS.escape(control.id)}`);
  const data = Array.from(control.attributes).filter((a) => a.name.startsWith('data-'));
  if (!data.length) return null;
  const selector = control.tagName.toLowerCase() + data.map((a) => `[${a.name}="${CSS.escape(a.value)}"]`).join('');
  return root.querySelector(selector);
}

// The view's heading takes the focus when the control that was pressed has gone from the page.
export function focusViewHeading() {
  const heading = document.querySelector('#main .pagehead h2');
  if (!heading) return;
  heading.tabIndex = -1;
  heading.focus();
}
