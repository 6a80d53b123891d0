// The small builders every view and form shares. Each takes text or markup and returns markup:
// text is escaped on the way in.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { statusClass, statusLabel } from '../logic/format.js';
import { isBlank } from '../logic/values.js';

export function head(title, sub, actions) {
  return html`<div class="pagehead"><div><h2>${title}</h2><p>${sub}</p></div><div>${actions}</div></div>`;
}

export function table(headers, rows) {
  const body = rows.length ? rows
    : html`<tr><td class="empty" colspan="${headers.length}">${tr('কোনো তথ্য নেই', 'No data')}</td></tr>`;
  return html`<div class="tablewrap"><table><thead><tr>${headers.map((h) => html`<th>${h}</th>`)}</tr></thead><tbody>${body}</tbody></table></div>`;
}

export function badge(code) {
  return html`<span class="badge ${statusClass(code)}">${statusLabel(code)}</span>`;
}

export function addBtn(kind, label) {
  return html`<button class="primary" data-add="${kind}">＋ ${label}</button>`;
}

export function delBtn(collection, id) {
  return html`<button class="danger mini" data-deltype="${collection}" data-delid="${id}">${tr('মুছুন', 'Delete')}</button>`;
}

// One-column text, number, date and other inputs; `extra` is markup of further attributes.
// Amounts, days, dates and months are typed as text, so that Bengali digits from a Bengali keyboard
// are taken (number and date inputs drop them); the form's checks read them. A date or month keeps
// the browser's calendar behind a button beside it.
export function field(id, label, value, type, extra) {
  if (type === 'date' || type === 'month') return dateField(id, label, value, type, extra);
  const kind = type === 'number' ? html`type="text" inputmode="decimal" autocomplete="off"` : html`type="${type || 'text'}"`;
  return html`<div class="field"><label for="${id}">${label}</label><input id="${id}" ${kind} value="${value}" ${extra}></div>`;
}

const DATE_HINTS = { date: ['বছর-মাস-দিন', 'year-month-day'], month: ['বছর-মাস', 'year-month'] };

function dateField(id, label, value, kind, extra) {
  const hint = tr(...DATE_HINTS[kind]);
  return html`
    <div class="field"><label for="${id}">${label}</label>
      <div class="dateEntry">
        <input id="${id}" type="text" value="${value}" placeholder="${hint}" autocomplete="off" data-datekind="${kind}" ${extra}>
        <input type="${kind}" class="datePick" tabindex="-1" aria-hidden="true" data-pickfor="${id}">
        <button type="button" class="ghost mini datePickBtn" data-pickdate="${id}" aria-label="${tr('ক্যালেন্ডার থেকে বেছে নিন', 'Pick from a calendar')}" title="${tr('ক্যালেন্ডার থেকে বেছে নিন', 'Pick from a calendar')}">📅</button>
      </div>
    </div>`;
}

// Choice lists, multi-line texts and wider inputs sit in a cell of their own.
export function formCell(id, label, control, width) {
  return html`<div class="field${width ? ` ${width}` : ''}"><label for="${id}">${label}</label>${control}</div>`;
}

export function choiceOption(value, text, chosen) {
  return html`<option value="${value}"${chosen ? html` selected` : ''}>${text}</option>`;
}

// `changeAction` names the action a new choice runs, when there is one.
export function choiceCell(id, label, options, width, changeAction) {
  const action = changeAction ? html` data-action="${changeAction}"` : '';
  return formCell(id, label, html`<select id="${id}"${action}>${options}</select>`, width);
}

// Options are [value, text] pairs; the first one is chosen unless `chosenIndex` names another.
export function choiceList(id, label, options, chosenIndex, width) {
  const chosen = chosenIndex >= 0 ? chosenIndex : 0;
  return choiceCell(id, label, options.map(([value, text], i) => choiceOption(value, text, i === chosen)), width);
}

// The parser drops one line break right after <textarea>; the one written here keeps a text's own.
export function textArea(id, label, value, width) {
  return formCell(id, label, html`<textarea id="${id}">${'\n'}${value}</textarea>`, width);
}

export function notesCell(id, label) {
  return textArea(id, label, '', 'span3');
}

// A yes-or-no choice written as a sentence, the box before its words.
export function checkCell(id, label, checked, width) {
  return html`<div class="field checkField${width ? ` ${width}` : ''}"><input id="${id}" type="checkbox"${checked ? html` checked` : ''}><label for="${id}">${label}</label></div>`;
}

export function textInputCell(id, label, value, width) {
  return formCell(id, label, html`<input id="${id}" type="text" value="${value}">`, width);
}

// The save button names its action after its id, and carries the edited record's id when there is one.
export function cancelAndSave(saveId, saveLabel, recordId) {
  const record = recordId === undefined ? '' : html` data-record="${recordId}"`;
  return html`
    <button class="ghost" id="cancelModal" data-action="closeModal">${tr('বাতিল', 'Cancel')}</button>
    <button class="primary" id="${saveId}" data-action="${saveId}"${record}>${saveLabel}</button>`;
}

export function statCard(icon, figure, label) {
  return html`<div class="stat"><span>${icon}</span><b>${figure}</b><small>${label}</small></div>`;
}

// A bold label and its value on one line of a detail window.
export function labelledLine(label, value) {
  return html`<p><b>${label}</b>: ${value}</p>`;
}

// A record's value, or a dash when there is none.
export function orDash(value) {
  return isBlank(value) ? '—' : value;
}
