// The one dialog of the page. A window that shows records (a detail window, a receipt) is drawn
// again after each change; a form closes once its change is made.
// It behaves as a modal dialog for keyboards and screen readers: the page behind it is inert, the
// focus moves in and stays inside, Esc or a click beside it closes it, and the focus goes back to
// the control that opened it. A form that holds changes asks before it is closed that way; a save
// closes it without asking.
import { html, markupText } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { $, showMarkup } from './dom.js';
import { focusableIn, sameControl } from './focus.js';
import { formState } from './form-state.js';

let open = null;
// While a showing window is drawn again, the new one keeps the old one's opener and focus.
let redrawing = null;
// A window closed in this very task: one opened right after it (the receipt after the payment form's
// save) takes over its opener, so that the focus goes back to what opened the form.
let justClosed = null;

function setPageInert(inert) {
  Array.from(document.body.children).forEach((element) => {
    if (element.id !== 'modalRoot' && element.tagName !== 'SCRIPT') element.inert = inert;
  });
}

function focusInside(dialog, previousFocus) {
  const again = previousFocus && sameControl(previousFocus, dialog);
  const first = focusableIn(dialog.querySelector('.modalBody')).find((el) => el.matches('input, select, textarea'));
  (again || first || dialog).focus();
}

// `refresh` draws a showing window again from the current document; `onClose` runs when the dialog
// closes or another replaces it; `state` gives what a form keeps outside its controls, which counts
// as its changes too.
export function modal(title, body, foot, { refresh = null, onClose = null, state = null } = {}) {
  const previous = open;
  const handedOn = redrawing || previous || justClosed;
  const opener = handedOn ? handedOn.opener : document.activeElement;
  const showing = { refresh, onClose, opener, state, atOpen: null };
  open = showing;
  if (previous && previous.onClose) previous.onClose();
  const hasFoot = foot !== undefined && foot !== null && markupText(foot) !== '';
  showMarkup($('#modalRoot'), html`
    <div class="modalOverlay"><div class="modal" role="dialog" aria-modal="true" aria-labelledby="modalTitle" tabindex="-1">
      <div class="modalHead"><h3 id="modalTitle">${title}</h3><button id="xModal" class="ghost mini" data-action="closeModal" aria-label="${tr('বন্ধ করুন', 'Close')}">✕</button></div>
      <div class="modalBody">${body}</div>
      ${hasFoot ? html`<div class="modalFoot">${foot}</div>` : ''}
    </div></div>`);
  setPageInert(true);
  reachScrollers($('#modalRoot .modalBody'));
  focusInside($('#modalRoot .modal'), redrawing && redrawing.focus);
  // A form fills some fields from its first choices right after it opens; what it holds then is
  // what it opened with.
  if (!refresh) queueMicrotask(() => { if (open === showing) showing.atOpen = heldNow(showing); });
}

function heldNow(showing) {
  const body = $('#modalRoot .modalBody');
  return body ? formState(body, showing.state) : null;
}

// True when the open form holds nothing that closing would lose, or the person lets it go.
function mayClose() {
  if (!open || open.refresh || open.atOpen === null || heldNow(open) === open.atOpen) return true;
  return confirm(tr('পরিবর্তনগুলো বাদ দেবেন?', 'Discard your changes?'));
}

// Esc, a click beside the window, its ✕ and Cancel.
function closeAsAsked() {
  if (mayClose()) closeModal();
}

// A sheet wider than the window (a statement on a phone) scrolls inside it; the keyboard must be
// able to reach it to scroll it.
function reachScrollers(body) {
  body.querySelectorAll('*').forEach((el) => {
    const overflow = getComputedStyle(el).overflowX;
    if ((overflow === 'auto' || overflow === 'scroll') && el.scrollWidth > el.clientWidth && !el.hasAttribute('tabindex')) {
      el.tabIndex = 0;
    }
  });
}

function shut() {
  const closing = open;
  open = null;
  showMarkup($('#modalRoot'), '');
  setPageInert(false);
  if (closing && closing.onClose) closing.onClose();
  return closing;
}

// The opener may have been drawn anew by the change the dialog made: the focus goes to its
// successor once the page is drawn, unless another dialog opened meanwhile.
export function closeModal() {
  const closing = shut();
  if (!closing || !closing.opener) return;
  justClosed = closing;
  queueMicrotask(() => {
    justClosed = null;
    if (open) return;
    const target = closing.opener.isConnected ? closing.opener : sameControl(closing.opener, document);
    if (target) target.focus();
  });
}

// After a change: a form that made it closes, a showing window follows the document.
export function closeFormOrRefresh() {
  if (!open) return;
  if (open.refresh) refreshDialog();
  else closeModal();
}

// After another window's change: forms stay open with what was typed.
export function refreshDialog() {
  if (!open || !open.refresh) return;
  const { refresh, opener } = open;
  const dialog = $('#modalRoot .modal');
  const focus = dialog && dialog.contains(document.activeElement) ? document.activeElement : null;
  shut();
  redrawing = { opener, focus };
  try {
    refresh();
  } finally {
    redrawing = null;
  }
}

export function dialogIsOpen() {
  return open !== null;
}

// Tab and Shift+Tab go round the dialog's own controls.
function keepTabInside(event, dialog) {
  const controls = focusableIn(dialog);
  if (!controls.length) {
    event.preventDefault();
    return;
  }
  const first = controls[0];
  const last = controls[controls.length - 1];
  const inside = dialog.contains(document.activeElement);
  if (event.shiftKey && (!inside || document.activeElement === first || document.activeElement === dialog)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (!inside || document.activeElement === last)) {
    event.preventDefault();
    first.focus();
  }
}

function keyInDialog(event) {
  if (!open || event.defaultPrevented) return;
  const dialog = $('#modalRoot .modal');
  if (!dialog) return;
  if (event.key === 'Escape') {
    event.preventDefault();
    closeAsAsked();
  } else if (event.key === 'Tab') {
    keepTabInside(event, dialog);
  }
}

// A click beside the window closes it; a press that began inside it (selecting text, say) does not.
let pressedOnOverlay = false;
function notePress(event) {
  pressedOnOverlay = event.target.classList && event.target.classList.contains('modalOverlay');
}

function closeOnOverlayClick(event) {
  if (open && pressedOnOverlay && event.target.classList.contains('modalOverlay')) closeAsAsked();
  pressedOnOverlay = false;
}

export const dialogWiring = {
  actions: [['closeModal', closeAsAsked]],
  documentEvents: [
    ['keydown', keyInDialog],
    ['mousedown', notePress],
    ['click', closeOnOverlayClick]
  ]
};
