// A record's history, newest first, read from the log of operations kept on this device, and
// bringing a deleted record back from it.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { numberText } from '../../logic/format.js';
import { isAlive, recordClock } from '../../logic/apply-ops.js';
import { recordHistory, restoreDeleted } from '../../logic/history.js';
import { collectionLabel, fieldLabel, fieldValueText, recordTitle } from '../../logic/field-labels.js';
import { kindText, makerText, momentText } from '../../logic/history-text.js';
import { recordById } from '../../store/document.js';
import { readRecordOperations } from '../../store/database.js';
import { windowId } from '../../store/device.js';
import { $, showMarkup } from '../../ui/dom.js';
import { modal } from '../../ui/dialog.js';
import { commitOperations, currentMeta } from '../../ui/changes.js';

// The way back from the history to the record's detail window, where it has one.
const back = () => html`← ${tr('বিস্তারিত', 'Details')}`;
const DETAIL_BUTTONS = {
  tenants: (id) => html`<button class="ghost" data-viewtenant="${id}">${back()}</button>`,
  leases: (id) => html`<button class="ghost" data-viewlease="${id}">${back()}</button>`,
  payments: (id) => html`<button class="ghost" data-receipt="${id}">${back()}</button>`
};

// The history window showing, with the log it last read.
let viewing = null;

export function historyButton(collection, id) {
  return html`<button class="ghost" id="recordHistory" data-history="${collection}" data-historyid="${id}">🕘 ${tr('ইতিহাস', 'History')}</button>`;
}

// Deleted: the record's latest delete is newer than its latest create.
export function isDeleted(collection, id) {
  const clock = recordClock(currentMeta(), collection, id);
  return Boolean(clock) && clock.deleted !== null && !isAlive(clock);
}

// The record's operations, or null when the log cannot be read (no database on this device).
async function readLog(collection, id) {
  try {
    return await readRecordOperations(collection, id);
  } catch (error) {
    return null;
  }
}

function changeLine(collection, { field, before, after }) {
  return html`<li><span class="historyField">${fieldLabel(collection, field)}</span>: ${fieldValueText(collection, field, before)} → ${fieldValueText(collection, field, after)}</li>`;
}

// A create, restore or delete names every field: they fold away behind their count.
function changeList(collection, entry) {
  const lines = entry.changes.map((change) => changeLine(collection, change));
  if (entry.kind === 'set') return html`<ul class="historyChanges">${lines}</ul>`;
  if (!lines.length) return '';
  return html`<details><summary>${tr('সব ঘর', 'All fields')} (${numberText(lines.length)})</summary><ul class="historyChanges">${lines}</ul></details>`;
}

function entryItem(collection, entry) {
  return html`
    <li class="historyEntry">
      <div><b>${kindText(entry.kind)}</b> • ${momentText(entry.when)} • <small>${makerText(entry.device, windowId())}</small></div>
      ${entry.setAside ? html`<p class="formNote">${tr('মুছে ফেলার পরে করা: তথ্যটি ফিরিয়ে আনলে বসবে', 'Made after the delete: it comes back with the record')}</p>` : ''}
      ${changeList(collection, entry)}
    </li>`;
}

// `log` is undefined while it is being read, null when it could not be.
function entriesMarkup(collection, id, log) {
  if (log === undefined) return html`<p class="formNote historyLoading">${tr('ইতিহাস পড়া হচ্ছে…', 'Reading the history…')}</p>`;
  if (log === null) return html`<p class="listEmpty">${tr('এই ডিভাইসে ইতিহাস পড়া গেল না', 'The history could not be read on this device')}</p>`;
  const entries = recordHistory(log, collection, id).reverse();
  if (!entries.length) {
    return html`<p class="listEmpty">${tr('এই তথ্যের কোনো পরিবর্তন এখনো লেখা নেই। আগের সংস্করণে করা পরিবর্তন ইতিহাসে থাকে না।',
      'No change of this record is written yet. Changes made with earlier versions are not in the history.')}</p>`;
  }
  return html`<ol class="historyList">${entries.map((entry) => entryItem(collection, entry))}</ol>`;
}

// What the record is called: from the document, else from what its delete saw.
function titleOf(collection, id, log) {
  const record = recordById(collection, id);
  const deletion = (log || []).filter((op) => op.op === 'delete').pop();
  const title = recordTitle(collection, record || (deletion && deletion.was) || {}, id);
  return `${collectionLabel(collection)}: ${title || id}`;
}

function footOf(collection, id) {
  if (isDeleted(collection, id)) {
    return html`<button class="primary" data-restore="${collection}" data-restoreid="${id}">↺ ${tr('ফিরিয়ে আনুন', 'Bring back')}</button>`;
  }
  const button = Object.prototype.hasOwnProperty.call(DETAIL_BUTTONS, collection) ? DETAIL_BUTTONS[collection] : null;
  return button && recordById(collection, id) ? button(id) : '';
}

const historyTitle = (collection, id, log) => `${tr('ইতিহাস', 'History')} • ${titleOf(collection, id, log)}`;

function drawHistory(collection, id, log) {
  viewing = { collection, id, log };
  modal(historyTitle(collection, id, log),
    html`<div id="historyEntries" data-collection="${collection}" data-record="${id}">${entriesMarkup(collection, id, log)}</div>`,
    footOf(collection, id),
    { refresh: () => { drawHistory(collection, id, viewing.log); reloadHistory(collection, id); } });
}

// Reads the log again and shows it, if the same history is still showing.
async function reloadHistory(collection, id) {
  const log = await readLog(collection, id);
  const list = $('#historyEntries');
  if (!list || list.dataset.collection !== collection || list.dataset.record !== id) return;
  viewing = { collection, id, log };
  showMarkup(list, entriesMarkup(collection, id, log));
  $('#modalTitle').textContent = historyTitle(collection, id, log);
}

// The window opens at once and shows the history once it is read.
export function showHistory(collection, id) {
  drawHistory(collection, id, undefined);
  return reloadHistory(collection, id);
}

const PROBLEMS = {
  'not deleted': ['এই তথ্য আগেই ফিরিয়ে আনা হয়েছে', 'This record is already back'],
  unknown: ['এই তথ্যে কী ছিল তা এই ডিভাইসে জানা নেই, তাই ফিরিয়ে আনা গেল না', 'What this record held is not known on this device, so it cannot be brought back']
};

// Brings the record back as it was, with the edits made after its delete; resolves once it is saved.
export async function bringBack(collection, id) {
  const log = await readLog(collection, id);
  let problem = null;
  const saving = commitOperations((nextStamp) => {
    const restored = restoreDeleted(log || [], currentMeta(), collection, id, nextStamp());
    problem = restored.problem;
    return restored.ops;
  });
  if (problem) {
    alert(tr(...(PROBLEMS[problem] || PROBLEMS.unknown)));
    return false;
  }
  const saved = await saving;
  await reloadHistory(collection, id);
  return saved;
}

export const recordHistoryWiring = {
  actions: [
    ['data-history', (button) => showHistory(button.dataset.history, button.dataset.historyid)],
    ['data-restore', (button) => bringBack(button.dataset.restore, button.dataset.restoreid)]
  ]
};
