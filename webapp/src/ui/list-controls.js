// What every long list shows around its rows: a search box and the list's filter above, the pager
// below, one page of rows in between. What was searched, filtered and paged is kept per list while
// the page runs (never in the document), so the redraw after each save shows the same rows.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { numberText, statusLabel } from '../logic/format.js';
import { LISTS, keptRecords } from '../logic/list-fields.js';
import { pageWindow } from '../logic/paging.js';
import { joinedValues, recordSearchText, searchWords } from '../logic/search.js';
import { documentRevision } from '../store/document.js';
import { choiceOption } from './builders.js';
import { render } from './shell.js';
import { exportButton, noteKept } from './list-export.js';

const states = {};

function stateOf(key) {
  if (!states[key]) states[key] = { query: '', filter: '', month: '', page: 1 };
  return states[key];
}

// Each record's search text, with the values it was made from and the document revision it was last
// found current at. Within a revision a keystroke only looks texts up; after a change a record's
// values are joined again and its text made again only when they differ, so a save does not cost
// every text of a long list.
const searchTexts = new WeakMap();

function searchTextOf(list, record, extra) {
  // Texts are kept by record object; any other value in a list (from a hand-edited file) is read each time.
  if (typeof record !== 'object' || record === null) return recordSearchText(list.texts(record));
  const revision = documentRevision();
  const known = searchTexts.get(record);
  if (known && known.revision === revision) return known.text;
  const fields = list.texts(record, extra ? extra(record) : undefined);
  const values = joinedValues(fields);
  if (known && known.values === values) {
    known.revision = revision;
    return known.text;
  }
  const text = recordSearchText(fields);
  searchTexts.set(record, { revision, values, text });
  return text;
}

// After a list is drawn, its search texts are made while the page is idle, so that the first
// keystroke in a long list finds them ready. One pending run per list; a newer drawing replaces it,
// and a change of the document ends it (what it was given may be out of date).
const warming = {};

function warmSearchTexts(key, list, records, extra) {
  if (typeof requestIdleCallback !== 'function') return;
  if (warming[key]) cancelIdleCallback(warming[key]);
  const revision = documentRevision();
  let next = 0;
  const step = (deadline) => {
    if (documentRevision() !== revision) next = records.length;
    while (next < records.length && deadline.timeRemaining() > 1) {
      // A record no view can read fails only its own list's search, as it fails its drawing.
      try { searchTextOf(list, records[next], extra); } catch (e) { /* shown by the drawing */ }
      next++;
    }
    warming[key] = next < records.length ? requestIdleCallback(step) : 0;
  };
  warming[key] = requestIdleCallback(step);
}

// The page of `records` (in the order the list shows them) that the list's search, filter and page
// keep. `extra` gives a further searched value of a record that lives elsewhere (a tenant's unit).
export function listPage(key, records, extra) {
  const list = LISTS[key];
  const state = stateOf(key);
  const kept = keptRecords(list, records, { ...state, words: searchWords(state.query) },
    (record) => searchTextOf(list, record, extra));
  noteKept(key, kept, extra);
  const shown = pageWindow(kept.length, state.page, list.size);
  // A save that emptied the page moves the list to its last page with rows, and it stays there.
  state.page = shown.page;
  if (list.texts) warmSearchTexts(key, list, records, extra);
  return { key, state, list, rows: kept.slice(shown.from, shown.to), total: records.length, matched: kept.length, ...shown };
}

// A view with a second list gives it an `idPrefix`, so that the two lists' controls keep apart.
function idOf(page, name) {
  const prefix = page.list.idPrefix;
  return prefix ? prefix + name[0].toUpperCase() + name.slice(1) : name;
}

function countText(page) {
  const { state } = page;
  const narrowed = state.query.trim() !== '' || (page.list.filters && state.filter) || (page.list.byMonth && state.month);
  if (!narrowed) return tr(`মোট ${numberText(page.total)}টি`, `${numberText(page.total)} in all`);
  return tr(`${numberText(page.total)}টির মধ্যে ${numberText(page.matched)}টি মিলেছে`,
    `${numberText(page.matched)} of ${numberText(page.total)} match`);
}

function filterChoice(page) {
  const codes = Object.keys(page.list.filters);
  return html`
    <select id="${idOf(page, 'listFilter')}" data-listfilter="${page.key}" aria-label="${tr('অবস্থা অনুযায়ী দেখুন', 'Show by status')}">
      ${choiceOption('', tr('সব অবস্থা', 'All statuses'), page.state.filter === '')}
      ${codes.map((code) => choiceOption(code, statusLabel(code), page.state.filter === code))}
    </select>`;
}

function monthChoice(page) {
  const { month } = page.state;
  const clear = month ? html`
    <button class="ghost mini" id="${idOf(page, 'listMonthClear')}" data-listmonthclear="${page.key}" data-for="${idOf(page, 'listMonth')}">✕ ${tr('সব মাস', 'All months')}</button>` : '';
  return html`
    <span class="listGroup">
      <label class="listMonth" for="${idOf(page, 'listMonth')}">${tr('মাস', 'Month')}</label>
      <input id="${idOf(page, 'listMonth')}" type="month" value="${month}" data-listmonth="${page.key}">${clear}
    </span>`;
}

function searchBar(page, hint) {
  const label = tr(`খুঁজুন: ${hint[0]}`, `Search: ${hint[1]}`);
  return html`
    <div class="listbar" role="search">
      <input id="${idOf(page, 'listSearch')}" type="search" value="${page.state.query}" placeholder="${label}" aria-label="${label}"
        autocomplete="off" spellcheck="false" data-listsearch="${page.key}">
      ${page.list.filters ? filterChoice(page) : ''}
      ${page.list.byMonth ? monthChoice(page) : ''}
      <span class="listCount" role="status">${countText(page)}</span>
      ${exportButton(idOf(page, 'listExport'), page.key)}
    </div>`;
}

// At the first or last page the pressed button is disabled; `data-back` names the step the other way,
// which then takes the focus.
const STEP_BACK = { pageFirst: 'pageNext', pagePrev: 'pageNext', pageNext: 'pagePrev', pageLast: 'pagePrev' };

function pageButton(page, step, to, label, text) {
  const off = to < 1 || to > page.pages || to === page.page;
  return html`
    <button class="ghost mini" id="${idOf(page, step)}" data-listpage="${page.key}" data-to="${to}" data-back="${idOf(page, STEP_BACK[step])}"
      aria-label="${label}"${off ? html` disabled` : ''}>${text}</button>`;
}

function pager(page) {
  if (page.pages <= 1) return '';
  const last = page.pages;
  const place = tr(`পৃষ্ঠা ${numberText(page.page)} / ${numberText(last)}`, `Page ${numberText(page.page)} of ${numberText(last)}`);
  const rows = `${numberText(page.from + 1)}–${numberText(page.to)}`;
  return html`
    <nav class="pager" aria-label="${tr('পৃষ্ঠা বদল', 'Pages')}">
      ${pageButton(page, 'pageFirst', 1, tr('প্রথম পৃষ্ঠা', 'First page'), '«')}
      ${pageButton(page, 'pagePrev', page.page - 1, tr('আগের পৃষ্ঠা', 'Previous page'), tr('‹ আগের', '‹ Previous'))}
      <span class="pagerPlace">${place} <small>(${rows})</small></span>
      ${pageButton(page, 'pageNext', page.page + 1, tr('পরের পৃষ্ঠা', 'Next page'), tr('পরের ›', 'Next ›'))}
      ${pageButton(page, 'pageLast', last, tr('শেষ পৃষ্ঠা', 'Last page'), '»')}
    </nav>`;
}

// A list as every view shows it: the search bar, `body` (a table, or cards through `cardGrid`) and
// the pager. `hint` names what the search looks through, as a Bengali and English text.
export function pagedList(page, hint, body) {
  return html`${searchBar(page, hint)}${body}${pager(page)}`;
}

// A short list that is only paged, without a search bar.
export function pagedOnly(page, body) {
  return html`${body}${pager(page)}`;
}

// Cards in their grid; when none is kept, the grid stays empty and a short note says so.
export function cardGrid(page, gridClass, card) {
  const note = page.rows.length === 0 ? html`<p class="listEmpty">${tr('কোনো তথ্য নেই', 'No data')}</p>` : '';
  return html`<div class="${gridClass}">${page.rows.map(card)}</div>${note}`;
}

// Draws the view again and puts the caret back where it was, so typing goes on.
function redrawKeeping(id, selection) {
  render();
  const element = document.getElementById(id);
  if (!element) return;
  element.focus({ preventScroll: true });
  if (selection) element.setSelectionRange(...selection);
}

function searchTyped(input, event) {
  // A word still being made by an input method is searched once it is done (compositionend).
  if (event.isComposing) return;
  const state = stateOf(input.dataset.listsearch);
  if (state.query === input.value) return;
  state.query = input.value;
  state.page = 1;
  redrawKeeping(input.id, [input.selectionStart, input.selectionEnd, input.selectionDirection]);
}

function filterChosen(select) {
  const state = stateOf(select.dataset.listfilter);
  state.filter = select.value;
  state.page = 1;
  redrawKeeping(select.id);
}

function monthChosen(input) {
  const state = stateOf(input.dataset.listmonth);
  state.month = input.value;
  state.page = 1;
  redrawKeeping(input.id);
}

function monthCleared(button) {
  const state = stateOf(button.dataset.listmonthclear);
  state.month = '';
  state.page = 1;
  redrawKeeping(button.dataset.for);
}

// The new page is shown from its top; the pressed button keeps the focus unless it is now disabled
// (at the first or last page), when the step the other way gets it.
function pageChosen(button) {
  stateOf(button.dataset.listpage).page = Number(button.dataset.to);
  render();
  const top = document.querySelector('#main .pagehead');
  if (top) top.scrollIntoView({ block: 'nearest' });
  const same = document.getElementById(button.id);
  const target = same && !same.disabled ? same : document.getElementById(button.dataset.back);
  if (target) target.focus({ preventScroll: true });
}

export const listControlsWiring = {
  actions: [
    ['data-listsearch', searchTyped, 'input'],
    ['data-listsearch', searchTyped, 'compositionend'],
    ['data-listfilter', filterChosen, 'change'],
    ['data-listmonth', monthChosen, 'change'],
    ['data-listmonthclear', monthCleared],
    ['data-listpage', pageChosen]
  ]
};
