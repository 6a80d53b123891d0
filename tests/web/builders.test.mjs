// Text helpers and page builders shared by every view: escaping, money, status labels, tables,
// dialogs, buttons and input fields.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openWithInternals } from './lib/app.mjs';

describe('text helpers and page builders', () => {
  let app;
  let page;
  before(async () => { app = await openWithInternals(); page = app.page; });
  after(() => app.close());

  const inLang = (code, fn, arg) => page.evaluate(([c, source, a]) => {
    window.__tovra.setLang(c);
    // eslint-disable-next-line no-new-func
    return new Function('t', 'a', `return (${source})(t, a);`)(window.__tovra, a);
  }, [code, fn.toString(), arg]);

  test('money: taka sign, a blank and the language\'s number format', async () => {
    const cases = [
      [1234567, 'en', '৳ 1,234,567'],
      [1234567, 'bn', '৳ ১২,৩৪,৫৬৭'],
      [undefined, 'en', '৳ 0'],
      [null, 'bn', '৳ ০'],
      ['', 'en', '৳ 0'],
      ['2500.5', 'en', '৳ 2,500.5'],
      [1.23456, 'en', '৳ 1.235']
    ];
    for (const [amount, code, expected] of cases) {
      assert.equal(await inLang(code, (t, a) => t.money(a), amount), expected, `${amount} in ${code}`);
    }
  });

  test('esc: markup characters come back as themselves, null and undefined as nothing', async () => {
    const tricky = `<img src=x onerror="alert(1)"> Tom & Jerry's`;
    const shown = await page.evaluate((text) => {
      const holder = document.createElement('div');
      const value = window.__tovra.esc(text);
      holder.innerHTML = `<p title="${value}" data-x='${value}'>${value}</p>`;
      const p = holder.firstChild;
      return { escaped: value, text: p.textContent, title: p.title, x: p.dataset.x, elements: holder.querySelectorAll('*').length };
    }, tricky);
    assert.equal(shown.escaped, '&lt;img src=x onerror=&quot;alert(1)&quot;&gt; Tom &amp; Jerry&#39;s');
    assert.deepEqual([shown.text, shown.title, shown.x, shown.elements], [tricky, tricky, tricky, 1]);
    assert.deepEqual(await page.evaluate(() => [window.__tovra.esc(null), window.__tovra.esc(undefined), window.__tovra.esc(0), window.__tovra.esc(12.5)]),
      ['', '', '0', '12.5']);
  });

  test('status labels and badge colours, an unknown code shown as itself in the busy colour', async () => {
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
      ['<b>x</b>', '<b>x</b>', '<b>x</b>', 'busy']
    ];
    for (const [code, bn, en, colour] of cases) {
      for (const [lang, label] of [['bn', bn], ['en', en]]) {
        const got = await inLang(lang, (t, c) => {
          const holder = document.createElement('div');
          holder.innerHTML = t.badge(c);
          const b = holder.firstChild;
          return { label: t.statusLabel(c), text: b.textContent, classes: b.className, count: holder.children.length };
        }, code);
        assert.deepEqual(got, { label, text: label, classes: `badge ${colour}`, count: 1 }, `${code} in ${lang}`);
      }
    }
  });

  test('a table without rows has one empty cell spanning every column', async () => {
    for (const [lang, text] of [['bn', 'কোন তথ্য নেই'], ['en', 'No data']]) {
      const got = await inLang(lang, (t) => {
        const holder = document.createElement('div');
        holder.innerHTML = t.table(['A', 'B', 'C', 'D'], []);
        const cells = holder.querySelectorAll('tbody td');
        return {
          wrap: holder.firstChild.className,
          headers: Array.from(holder.querySelectorAll('thead th')).map((th) => th.textContent),
          cells: cells.length, cls: cells[0].className, span: cells[0].colSpan, text: cells[0].textContent
        };
      });
      assert.deepEqual(got, { wrap: 'tablewrap', headers: ['A', 'B', 'C', 'D'], cells: 1, cls: 'empty', span: 4, text });
    }
    const rows = await page.evaluate(() => {
      const holder = document.createElement('div');
      holder.innerHTML = window.__tovra.table(['A'], ['<tr><td>1</td></tr>', '<tr><td>2</td></tr>']);
      return Array.from(holder.querySelectorAll('tbody td')).map((td) => td.textContent);
    });
    assert.deepEqual(rows, ['1', '2']);
  });

  test('head, addBtn, delBtn and field build the documented markup', async () => {
    const got = await inLang('en', (t) => {
      const holder = document.createElement('div');
      holder.innerHTML = t.head('Title', 'Sub', t.addBtn('tenant', 'New tenant')) +
        t.delBtn('tenants', `T-"1'<`) + t.field('fName', 'Name', `a "b" <c>`) +
        t.field('fDate', 'Date', null, 'date', 'required');
      const [pagehead, del, name, date] = holder.children;
      const add = pagehead.querySelector('[data-add]');
      return {
        head: [pagehead.className, pagehead.querySelector('h2').textContent, pagehead.querySelector('p').textContent],
        add: [add.className, add.dataset.add, add.textContent],
        del: [del.className, del.dataset.deltype, del.dataset.delid, del.textContent],
        name: [name.className, name.querySelector('label').textContent, name.querySelector('input').id, name.querySelector('input').type, name.querySelector('input').value],
        date: [date.querySelector('input').type, date.querySelector('input').value, date.querySelector('input').required]
      };
    });
    assert.deepEqual(got, {
      head: ['pagehead', 'Title', 'Sub'],
      add: ['primary', 'tenant', '＋ New tenant'],
      del: ['danger mini', 'tenants', `T-"1'<`, 'Delete'],
      name: ['field', 'Name', 'fName', 'text', 'a "b" <c>'],
      date: ['date', '', true]
    });
  });

  test('a dialog replaces the one before, has no foot when the foot is empty, and closes', async () => {
    await page.evaluate(() => {
      window.__tovra.modal('First', '<p>one</p>', '<button>ok</button>');
      window.__tovra.modal('Second', '<p>two</p>', '');
    });
    const shape = await page.evaluate(() => ({
      overlays: document.querySelectorAll('#modalRoot .modalOverlay').length,
      title: document.querySelector('.modalHead h3').textContent,
      close: [document.getElementById('xModal').className, document.getElementById('xModal').textContent],
      body: document.querySelector('.modalBody').innerHTML,
      foot: document.querySelectorAll('.modalFoot').length
    }));
    assert.deepEqual(shape, { overlays: 1, title: 'Second', close: ['ghost mini', '✕'], body: '<p>two</p>', foot: 0 });
    await page.click('#xModal');
    assert.equal(await page.evaluate(() => document.getElementById('modalRoot').innerHTML), '');
  });
});
