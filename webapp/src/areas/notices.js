// Notices to the tenants: cards newest first and the notice form.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { today } from '../logic/dates.js';
import { shownNewestFirst } from '../store/building-choice.js';
import { textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { addBtn, delBtn, field, head, notesCell } from '../ui/builders.js';
import { cardGrid, listPage, pagedList } from '../ui/list-controls.js';
import { keepRecord, recordForm } from './parts/record-form.js';
import { buildingCell, buildingMember } from './parts/building-field.js';

function noticeCard(notice) {
  return html`
    <div class="panel">
      <h3>${notice.title}</h3><p>${dateText(notice.date)}</p><p>${notice.body}</p>
      <div class="guest-actions">${delBtn('notices', notice.id)}</div>
    </div>`;
}

export function notices() {
  const page = listPage('notices', shownNewestFirst('notices'));
  return html`
    ${head(tr('নোটিশ', 'Notices'),
      tr('ভাড়াটিয়াদের জন্য বাড়ির নিয়ম, ভাড়া ও অন্যান্য নোটিশ', 'Rent, rules and other tenant notices'),
      addBtn('notice', tr('নতুন নোটিশ', 'New notice')))}
    ${pagedList(page, ['শিরোনাম, নোটিশ বা তারিখ', 'title, notice or date'], cardGrid(page, 'grid3', noticeCard))}`;
}

export function formNotice() {
  recordForm(tr('নতুন নোটিশ', 'New Notice'), [
    field('nDate', tr('তারিখ', 'Date'), today(), 'date'),
    field('nTitle', tr('শিরোনাম', 'Title'), ''),
    buildingCell('nProperty'),
    notesCell('nBody', tr('নোটিশ', 'Notice'))
  ], 'saveNotice');
}

function saveNotice() {
  const check = formCheck();
  const date = check.date('nDate');
  if (!check.passed()) return;
  keepRecord('notices', {
    id: uid('N'), date, title: textIn('nTitle'), body: textIn('nBody'), ...buildingMember('nProperty')
  });
}

export const noticesWiring = {
  views: { notices },
  forms: { notice: formNotice },
  actions: [['saveNotice', saveNotice]]
};
