// The escaping template and the shared builders: record text can never become markup.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { esc, html, joined, markupText, trusted } from '../../webapp/src/logic/html.js';
import { useLang } from '../../webapp/src/logic/language.js';
import { addBtn, badge, choiceList, delBtn, field, head, table, textArea } from '../../webapp/src/ui/builders.js';

const TRICKY = `<img src=x onerror="alert(1)"> Tom & Jerry's`;
const TRICKY_ESCAPED = '&lt;img src=x onerror=&quot;alert(1)&quot;&gt; Tom &amp; Jerry&#39;s';

describe('escaping', () => {
  test('esc turns the five markup characters into references and missing values into nothing', () => {
    const cases = [[TRICKY, TRICKY_ESCAPED], [null, ''], [undefined, ''], [0, '0'], [12.5, '12.5'], [false, 'false'], ['', '']];
    for (const [value, expected] of cases) assert.equal(esc(value), expected, String(value));
  });

  test('the template escapes every value, in text and attributes, unless it is markup', () => {
    const cases = [
      [html`<p title="${TRICKY}">${TRICKY}</p>`, `<p title="${TRICKY_ESCAPED}">${TRICKY_ESCAPED}</p>`],
      [html`<b>${html`<i>${'<x>'}</i>`}</b>`, '<b><i>&lt;x&gt;</i></b>'],
      [html`${trusted('<hr>')}${'<hr>'}`, '<hr>&lt;hr&gt;'],
      [html`<ul>${['<a>', html`<li>b</li>`, null, 7]}</ul>`, '<ul>&lt;a&gt;<li>b</li>7</ul>'],
      [html`${undefined}|${null}|${0}`, '||0'],
      [joined([html`<br>`, '&']), '<br>&amp;']
    ];
    cases.forEach(([markup, expected], i) => assert.equal(markupText(markup), expected, `case ${i}`));
  });

  test('line breaks of the template itself are dropped; a line break given as a value stays', () => {
    const laidOut = html`
      <div>
        <span>${'a\nb'}</span>${'\n'}
      </div>`;
    assert.equal(markupText(laidOut), '<div><span>a\nb</span>\n</div>');
  });

  test('plain text handed to the page as markup is shown as text', () => {
    assert.equal(markupText('<b>'), '&lt;b&gt;');
  });
});

describe('builders', () => {
  test('a table without rows has one empty cell spanning every column, in the page language', () => {
    for (const [lang, text] of [['bn', 'কোনো তথ্য নেই'], ['en', 'No data']]) {
      useLang(lang);
      assert.equal(markupText(table(['A', '<B>', 'C'], [])),
        '<div class="tablewrap"><table><thead><tr><th>A</th><th>&lt;B&gt;</th><th>C</th></tr></thead>' +
        `<tbody><tr><td class="empty" colspan="3">${text}</td></tr></tbody></table></div>`);
    }
    assert.equal(markupText(table(['A'], [html`<tr><td>1</td></tr>`, html`<tr><td>2</td></tr>`])),
      '<div class="tablewrap"><table><thead><tr><th>A</th></tr></thead><tbody><tr><td>1</td></tr><tr><td>2</td></tr></tbody></table></div>');
  });

  test('head, buttons and fields escape what they are given', () => {
    useLang('en');
    const cases = [
      [head('Title <1>', 'Sub', addBtn('tenant', 'New & old')),
        '<div class="pagehead"><div><h2>Title &lt;1&gt;</h2><p>Sub</p></div><div><button class="primary" data-add="tenant">＋ New &amp; old</button></div></div>'],
      [head('T'), '<div class="pagehead"><div><h2>T</h2><p></p></div><div></div></div>'],
      [delBtn('tenants', `T-"1'<`), '<button class="danger mini" data-deltype="tenants" data-delid="T-&quot;1&#39;&lt;">Delete</button>'],
      [field('fName', 'Name', 'a "b" <c>'),
        '<div class="field"><label for="fName">Name</label><input id="fName" type="text" value="a &quot;b&quot; &lt;c&gt;" ></div>'],
      [field('fDate', 'Date', '"x"', 'date', html`required`),
        '<div class="field"><label for="fDate">Date</label><div class="dateEntry"><input id="fDate" type="text" value="&quot;x&quot;" placeholder="year-month-day" autocomplete="off" data-datekind="date" required>' +
        '<input type="date" class="datePick" tabindex="-1" aria-hidden="true" data-pickfor="fDate"><button type="button" class="ghost mini datePickBtn" data-pickdate="fDate" aria-label="Pick from a calendar" title="Pick from a calendar">📅</button></div></div>'],
      [field('fRent', 'Rent', null, 'number'),
        '<div class="field"><label for="fRent">Rent</label><input id="fRent" type="text" inputmode="decimal" autocomplete="off" value="" ></div>'],
      [textArea('fNote', 'Note', '\n</textarea><b>'),
        '<div class="field"><label for="fNote">Note</label><textarea id="fNote">\n\n&lt;/textarea&gt;&lt;b&gt;</textarea></div>'],
      [choiceList('fKind', 'Kind', [['a', 'A'], ['<b>', 'B']], 1),
        '<div class="field"><label for="fKind">Kind</label><select id="fKind"><option value="a">A</option><option value="&lt;b&gt;" selected>B</option></select></div>']
    ];
    cases.forEach(([markup, expected], i) => assert.equal(markupText(markup), expected, `case ${i}`));
  });

  test('status badges: label and colour per code; an unknown code is shown as itself in the busy colour', () => {
    const cases = [
      ['occupied', 'ভাড়াকৃত', 'Occupied', 'busy'],
      ['available', 'খালি', 'Available', 'ok'],
      ['maintenance', 'মেরামত', 'Maintenance', 'warn'],
      ['active', 'সক্রিয়', 'Active', 'ok'],
      ['ended', 'শেষ', 'Ended', 'busy'],
      ['open', 'চলমান', 'Open', 'warn'],
      ['done', 'সম্পন্ন', 'Done', 'ok'],
      ['archived', 'archived', 'archived', 'busy'],
      ['constructor', 'constructor', 'constructor', 'busy'],
      ['<b>x</b>', '&lt;b&gt;x&lt;/b&gt;', '&lt;b&gt;x&lt;/b&gt;', 'busy']
    ];
    for (const [code, bn, en, colour] of cases) {
      for (const [lang, label] of [['bn', bn], ['en', en]]) {
        useLang(lang);
        assert.equal(markupText(badge(code)), `<span class="badge ${colour}">${label}</span>`, `${code} in ${lang}`);
      }
    }
  });
});
