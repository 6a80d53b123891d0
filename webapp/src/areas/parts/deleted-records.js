// The records deleted on this device or synced to it, newest delete first, in the settings: each
// with its history and a way to bring it back. What a record was called is read from its delete in
// the log, once, and filled in when it arrives.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { stampTime } from '../../logic/hlc.js';
import { COLLECTIONS } from '../../logic/backup-check.js';
import { collectionLabel, recordTitle } from '../../logic/field-labels.js';
import { momentText } from '../../logic/history-text.js';
import { isPlainRecord } from '../../logic/values.js';
import { readRecordOperations } from '../../store/database.js';
import { $$ } from '../../ui/dom.js';
import { drawPage } from '../../ui/shell.js';
import { currentMeta } from '../../ui/changes.js';
import { isDeleted } from './record-history.js';

const PAGE = 20;
let shown = PAGE;
// "collection/id" → what the record was called ('' when its delete did not say).
const titles = new Map();
const loading = new Set();

const keyOf = (collection, id) => `${collection}/${id}`;

function deletedRecords() {
  const records = isPlainRecord(currentMeta().records) ? currentMeta().records : {};
  const found = [];
  for (const collection of COLLECTIONS) {
    const byId = isPlainRecord(records[collection]) ? records[collection] : {};
    for (const [id, clock] of Object.entries(byId)) {
      if (isDeleted(collection, id)) found.push({ collection, id, deleted: clock.deleted });
    }
  }
  return found.sort((a, b) => (a.deleted < b.deleted ? 1 : a.deleted > b.deleted ? -1 : 0));
}

async function loadTitle(collection, id) {
  const key = keyOf(collection, id);
  loading.add(key);
  let title = '';
  try {
    const deletion = (await readRecordOperations(collection, id)).filter((op) => op.op === 'delete').pop();
    title = deletion ? recordTitle(collection, deletion.was || {}, id) : '';
  } catch (error) {
    title = '';
  }
  loading.delete(key);
  titles.set(key, title);
  $$('[data-deletedtitle]').filter((el) => el.dataset.deletedtitle === key && title).forEach((el) => { el.textContent = title; });
}

function deletedLine({ collection, id, deleted }) {
  const key = keyOf(collection, id);
  if (!titles.has(key) && !loading.has(key)) queueMicrotask(() => loadTitle(collection, id));
  return html`
    <div class="rowline">
      <div><b data-deletedtitle="${key}">${titles.get(key) || id}</b>
        <small>${collectionLabel(collection)} • ${tr('মুছে ফেলা হয়েছে', 'deleted')} ${momentText(stampTime(deleted))}</small></div>
      <div class="rowActions">
        <button class="ghost mini" data-history="${collection}" data-historyid="${id}">🕘 ${tr('ইতিহাস', 'History')}</button>
        <button class="primary mini" data-restore="${collection}" data-restoreid="${id}">↺ ${tr('ফিরিয়ে আনুন', 'Bring back')}</button>
      </div>
    </div>`;
}

export function deletedPanel() {
  const all = deletedRecords();
  const lines = all.slice(0, shown).map(deletedLine);
  const more = all.length > shown
    ? html`<div class="guest-actions"><button class="ghost mini" data-action="moreDeleted">${tr('আরো দেখুন', 'Show more')}</button></div>` : '';
  return html`
    <div class="panel" id="deletedPanel">
      <h3>${tr('মুছে ফেলা তথ্য', 'Deleted records')}</h3>
      <p class="formNote">${tr('মুছে ফেলা তথ্য এখান থেকে ফিরিয়ে আনা যায়। ভাড়াটিয়াকে ফিরিয়ে আনলে শুধু ভাড়াটিয়ার তথ্য ফেরে; তাঁর শেষ হওয়া চুক্তি শেষই থাকে।',
        "Deleted records can be brought back from here. Bringing a tenant back brings back the tenant's record only; an agreement that was ended stays ended.")}</p>
      ${lines.length ? lines : html`<p class="listEmpty">${tr('কোনো মুছে ফেলা তথ্য নেই', 'No deleted records')}</p>`}
      ${more}
    </div>`;
}

function showMoreDeleted() {
  shown += PAGE;
  drawPage();
}

export const deletedRecordsWiring = {
  actions: [['moreDeleted', showMoreDeleted]]
};
