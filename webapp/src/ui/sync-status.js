// The shell's sync line (in the footer): when this device last synced, what waits, or what stops
// it, with a way to log in again when the server asks for it. Nothing while sync is off here.
import { html } from '../logic/html.js';
import { syncStatusText } from '../logic/sync-status-text.js';
import { $, showMarkup } from './dom.js';
import { onSyncStatus, syncStatus } from './sync-runner.js';

const REDRAW_EVERY_MS = 30 * 1000;

export function drawSyncStatus() {
  const line = $('#syncStatus');
  if (!line) return;
  const status = syncStatus();
  const text = syncStatusText(status, Date.now());
  line.dataset.state = status && text ? status.state : '';
  const trouble = status && ['offline', 'full', 'session', 'removed'].includes(status.state);
  line.classList.toggle('syncTrouble', Boolean(trouble));
  showMarkup(line, !text ? '' : status.state === 'session'
    ? html`<span aria-hidden="true">⟳</span> <button type="button" class="linkish" data-action="syncLogin">${text}</button>`
    : html`<span aria-hidden="true">⟳</span> <span class="syncText">${text}</span>`);
}

let timer = null;

export function startSyncStatus() {
  onSyncStatus(drawSyncStatus);
  if (!timer) timer = setInterval(drawSyncStatus, REDRAW_EVERY_MS);
  drawSyncStatus();
}

// Drawn with the navigation too, so that it follows the language.
export const syncStatusWiring = { frameParts: [drawSyncStatus] };
