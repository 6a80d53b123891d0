// The one dialog of the page. A window that shows records (a detail window, a receipt) is drawn
// again after each change; a form closes once its change is made.
import { html, markupText } from '../logic/html.js';
import { $, showMarkup } from './dom.js';
import { onAction } from './actions.js';

let open = null;

// `refresh` draws a showing window again from the current document; `onClose` runs when the dialog
// closes or another replaces it.
export function modal(title, body, foot, { refresh = null, onClose = null } = {}) {
  const previous = open;
  open = { refresh, onClose };
  if (previous && previous.onClose) previous.onClose();
  const hasFoot = foot !== undefined && foot !== null && markupText(foot) !== '';
  showMarkup($('#modalRoot'), html`
    <div class="modalOverlay"><div class="modal">
      <div class="modalHead"><h3>${title}</h3><button id="xModal" class="ghost mini" data-action="closeModal">✕</button></div>
      <div class="modalBody">${body}</div>
      ${hasFoot ? html`<div class="modalFoot">${foot}</div>` : ''}
    </div></div>`);
}

export function closeModal() {
  const closing = open;
  open = null;
  showMarkup($('#modalRoot'), '');
  if (closing && closing.onClose) closing.onClose();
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
  const { refresh } = open;
  closeModal();
  refresh();
}

onAction('closeModal', closeModal);
