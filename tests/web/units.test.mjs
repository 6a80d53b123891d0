// The units view and the unit form: cards, adding, editing in place, refusals and deletion.
import { afterEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { storedDoc, waitForStart, waitForStored } from './lib/app.mjs';
import { collectDialogs, openOnDocument } from './lib/fixture.mjs';
import { bengaliDigits } from '../../webapp/src/logic/digits.js';

const readCards = (page) => page.$$eval('.unit-grid > .unit-card', (cards) => cards.map((card) => ({
  code: card.querySelector('.rowline h4').textContent,
  place: card.querySelector('.rowline small').textContent,
  badge: card.querySelector('.rowline .badge').textContent + ' ' + card.querySelector('.rowline .badge').className,
  lines: Array.from(card.querySelectorAll(':scope > p:not(.price)')).map((p) => p.textContent),
  price: card.querySelector('.price').textContent,
  buttons: Array.from(card.querySelectorAll('.guest-actions button')).map((b) =>
    [b.className, b.textContent, b.dataset.editunit || `${b.dataset.deltype}:${b.dataset.delid}`])
})));

const readForm = (page) => page.evaluate(() => ({
  title: document.querySelector('.modalHead h3').textContent,
  fields: Array.from(document.querySelectorAll('.modalBody .formgrid > .field')).map((f) => {
    const input = f.querySelector('input, select, textarea');
    return [input.id, f.querySelector('label').textContent, (input.inputMode === 'decimal' ? 'number' : input.type), input.value, f.className];
  }),
  options: Array.from(document.querySelectorAll('#uStatus option')).map((o) => [o.value, o.textContent]),
  foot: Array.from(document.querySelectorAll('.modalFoot button')).map((b) => [b.id, b.className, b.textContent])
}));

async function fill(page, values) {
  for (const [id, value] of Object.entries(values)) {
    if (id === 'uStatus') await page.selectOption('#uStatus', value);
    else await page.fill('#' + id, value);
  }
}

describe('units', () => {
  let app;
  afterEach(() => app.close());

  test('cards in stored order with code, building and floor, badge, three lines, price and buttons, in both languages', async () => {
    app = await openOnDocument((doc) => {
      doc.units[1].meters = '';
      doc.units[1].note = '';
      return doc;
    });
    const { page } = app;
    await page.click('#nav [data-view="units"]');
    assert.equal(await page.textContent('.pagehead h2'), 'বাড়ি/ফ্ল্যাট/ইউনিট');
    assert.equal(await page.textContent('.pagehead p'), 'ভবন, তলা, ফ্ল্যাট, মাসিক ভাড়া ও বর্তমান অবস্থা');
    assert.equal(await page.textContent('.pagehead [data-add="unit"]'), '＋ নতুন ইউনিট');
    const cards = await readCards(page);
    // Codes show with Bengali digits in Bengali, as stored in English.
    assert.deepEqual(cards.map((c) => c.code), ['A-১', 'A-২', 'B-১', 'B-২']);
    assert.deepEqual(cards[0], {
      code: 'A-১',
      place: 'শাপলা ভিলা • ১ম তলা',
      badge: 'ভাড়াকৃত badge busy',
      lines: ['২ বেডরুম', 'বিদ্যুৎ: E-101 • গ্যাস: G-101', 'বারান্দা, ২ বাথ'],
      price: '৳ ১২,০০০ + ৳ ১,০০০ সার্ভিস',
      buttons: [['ghost mini', 'এডিট', 'U-101'], ['danger mini', 'মুছুন', 'units:U-101']]
    });
    assert.deepEqual(cards[1].lines, ['২ বেডরুম', '', '']);
    assert.deepEqual(cards.map((c) => c.badge), ['ভাড়াকৃত badge busy', 'খালি badge ok', 'ভাড়াকৃত badge busy', 'মেরামত badge warn']);

    await page.click('.topbar [data-lang="en"]');
    assert.equal(await page.textContent('.pagehead h2'), 'Properties & Units');
    assert.equal(await page.textContent('.pagehead p'), 'Buildings, floors, units, rent and live status');
    assert.equal(await page.textContent('.pagehead [data-add="unit"]'), '＋ Add unit');
    const english = await readCards(page);
    assert.deepEqual(english.map((c) => c.code), ['A-1', 'A-2', 'B-1', 'B-2']);
    assert.equal(english[3].price, '৳ 15,500 + ৳ 1,200 service');
    assert.equal(english[3].badge, 'Maintenance badge warn');
    assert.deepEqual(english[3].buttons.map((b) => b[1]), ['Edit', 'Delete']);
    assert.deepEqual(app.errors, []);
  });

  test('no units: the page head, the search bar, an empty grid and its note, no pager', async () => {
    app = await openOnDocument((doc) => ({ ...doc, units: [] }));
    await app.page.click('#nav [data-view="units"]');
    assert.deepEqual(await app.page.$$eval('#main > *', (els) => els.map((el) => el.className)), ['pagehead', 'listbar', 'unit-grid', 'listEmpty']);
    assert.equal(await app.page.innerHTML('.unit-grid'), '');
    assert.equal(await app.page.textContent('#main .listEmpty'), 'কোনো তথ্য নেই');
  });

  test('a new unit: proposed values, trimmed code, amounts as numbers, appended at the end', async () => {
    app = await openOnDocument((doc) => { doc.settings.name = 'নীলা টাওয়ার'; return doc; });
    const { page } = app;
    await page.click('#nav [data-view="units"]');
    await page.click('[data-add="unit"]');
    assert.deepEqual(await readForm(page), {
      title: 'নতুন ইউনিট',
      fields: [
        ['uProperty', 'বাড়ি/ভবনের নাম', 'text', 'নীলা টাওয়ার', 'field'],
        ['uUnit', 'ফ্ল্যাট/ইউনিট', 'text', '', 'field'],
        ['uFloor', 'তলা', 'text', '', 'field'],
        ['uType', 'ধরন', 'text', '২ বেডরুম', 'field'],
        ['uRent', 'মাসিক ভাড়া', 'number', '0', 'field'],
        ['uService', 'সার্ভিস চার্জ', 'number', '0', 'field'],
        ['uStatus', 'অবস্থা', 'select-one', 'available', 'field'],
        ['uMeters', 'মিটার/ইউটিলিটি নম্বর', 'text', '', 'field'],
        ['uNote', 'নোট', 'textarea', '', 'field span2']
      ],
      options: [['available', 'খালি'], ['occupied', 'ভাড়াকৃত'], ['maintenance', 'মেরামত']],
      foot: [['cancelModal', 'ghost', 'বাতিল'], ['saveUnit', 'primary', 'সংরক্ষণ']]
    });
    await fill(page, {
      uProperty: ' নীলা টাওয়ার ', uUnit: '  C-3  ', uFloor: ' ৩য় তলা', uType: '', uRent: '', uService: '-250.5',
      uStatus: 'maintenance', uMeters: 'E-301 ', uNote: '\nদক্ষিণমুখী\n'
    });
    await page.click('#saveUnit');
    // A negative amount is refused next to its field, in the page's language; nothing is stored.
    assert.equal(await page.textContent('#uServiceProblem'), 'শূন্য বা তার বেশি হতে হবে');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'uService');
    assert.equal((await storedDoc(page)).units.length, 4);
    await fill(page, { uService: '250.5' });
    await page.click('#saveUnit');
    assert.equal(await page.innerHTML('#modalRoot'), '');
    const doc = await waitForStored(page, (d) => d.units.length === 5);
    const added = doc.units[4];
    assert.match(added.id, /^U-[0-9A-Z]{11}$/);
    assert.deepEqual(added, {
      id: added.id, property: ' নীলা টাওয়ার ', unit: 'C-3', floor: ' ৩য় তলা', type: '', rent: 0, service: 250.5,
      status: 'maintenance', meters: 'E-301 ', note: '\nদক্ষিণমুখী\n'
    });
    assert.deepEqual(doc.units.slice(0, 4), app.seed.units);
    assert.equal((await readCards(page))[4].code, 'C-৩');
    await page.click(`[data-editunit="${added.id}"]`);
    assert.equal(await page.inputValue('#uNote'), '\nদক্ষিণমুখী\n', 'line breaks around a note survive the form');
  });

  test('a blank code is refused with its alert; the form keeps what was typed and nothing is stored', async () => {
    app = await openOnDocument();
    const { page } = app;
    const alerts = collectDialogs(page);
    await page.click('#nav [data-view="units"]');
    await page.click('[data-add="unit"]');
    for (const code of ['', '   ']) {
      await fill(page, { uUnit: code, uFloor: 'নিচতলা', uRent: '9000' });
      await page.click('#saveUnit');
      assert.equal(await page.textContent('#uUnitProblem'), 'ইউনিট নম্বর দিন');
      assert.equal(await page.inputValue('#uFloor'), 'নিচতলা');
      assert.equal(await page.inputValue('#uRent'), '9000');
    }
    // What was typed is dropped only once the question is answered.
    await page.click('#cancelModal');
    assert.equal(await page.innerHTML('#modalRoot'), '');
    await page.click('.topbar [data-lang="en"]');
    await page.click('[data-add="unit"]');
    await page.click('#saveUnit');
    assert.deepEqual(alerts, ['ইউনিট নম্বর দিন', 'ইউনিট নম্বর দিন', 'পরিবর্তনগুলো বাদ দেবেন?', 'Enter unit']);
    assert.deepEqual((await storedDoc(page)).units, app.seed.units);
  });

  test('editing writes in place: same position and id, only the edited unit changes, copies elsewhere stay', async () => {
    app = await openOnDocument((doc) => {
      doc.units[0].type = '';
      doc.units[0].property = '';
      doc.units[0].status = 'closed';
      return doc;
    });
    const { page } = app;
    await page.click('#nav [data-view="units"]');
    await page.click('[data-editunit="U-101"]');
    const form = await readForm(page);
    assert.equal(form.title, 'ইউনিট এডিট');
    assert.deepEqual(form.fields.map((f) => f[3]),
      ['Tovra House Rent Management', 'A-1', '১ম তলা', '২ বেডরুম', '12000', '1000', 'available', 'বিদ্যুৎ: E-101 • গ্যাস: G-101', 'বারান্দা, ২ বাথ']);
    await page.click('#cancelModal');

    await page.click('[data-editunit="U-102"]');
    assert.equal(await page.inputValue('#uStatus'), 'available');
    await fill(page, { uUnit: 'A-2X', uRent: '11800.5', uStatus: 'occupied' });
    await page.click('#saveUnit');
    const doc = await waitForStored(page, (d) => d.units[1].unit === 'A-2X');
    assert.deepEqual(doc.units.map((u) => u.id), ['U-101', 'U-102', 'U-201', 'U-202']);
    // Saved under the name of the sample's building record, the unit takes that record's id too.
    assert.deepEqual(doc.units[1], { ...app.seed.units[1], unit: 'A-2X', rent: 11800.5, status: 'occupied', propertyId: 'PR-001' });
    for (const name of ['leases', 'payments', 'utilities', 'vehicles', 'maintenance', 'visitors']) {
      assert.deepEqual(doc[name], app.seed[name], name);
    }
    assert.deepEqual((await readCards(page)).map((c) => c.code), ['A-১', 'A-২X', 'B-১', 'B-২']);

    await page.click('[data-editunit="U-201"]');
    await page.click('#saveUnit');
    const saved = await waitForStored(page, (d) => d.units[2].propertyId === 'PR-001');
    assert.deepEqual(saved.units[2], { ...app.seed.units[2], propertyId: 'PR-001' }, 'saving unchanged only links the unit to its building record');
  });

  test('two units may share a code: both are listed and both keep their own records', async () => {
    app = await openOnDocument();
    const { page } = app;
    await page.click('#nav [data-view="units"]');
    await page.click('[data-add="unit"]');
    await fill(page, { uUnit: 'A-1', uRent: '13000' });
    await page.click('#saveUnit');
    const doc = await waitForStored(page, (d) => d.units.length === 5);
    assert.deepEqual(doc.units.filter((u) => u.unit === 'A-1').map((u) => u.rent), [12000, 13000]);
    assert.deepEqual((await readCards(page)).map((c) => c.code), ['A-১', 'A-২', 'B-১', 'B-২', 'A-১']);
  });

  test('deleting a unit asks first and removes that unit only; its lease stays active', async () => {
    app = await openOnDocument();
    const { page } = app;
    const questions = collectDialogs(page);
    await page.click('#nav [data-view="units"]');
    await page.click('[data-deltype="units"][data-delid="U-101"]');
    assert.deepEqual(questions, ['এই তথ্য মুছবেন?']);
    const doc = await waitForStored(page, (d) => d.units.length === 3);
    assert.deepEqual(doc.units, app.seed.units.slice(1));
    assert.deepEqual(doc.leases, app.seed.leases);
    assert.equal(doc.leases[0].status, 'active');
    assert.deepEqual((await readCards(page)).map((c) => c.code), ['A-২', 'B-১', 'B-২']);
  });

  test('markup, quotes and ampersands in every text field show as typed and run nothing', async () => {
    const hostile = (name) => `<img src=x onerror="window.ran=1">${name} "q" 'a' & &amp; </textarea><script>window.ran=2</script>`;
    // A record from elsewhere (a restored backup) with such a text as identifier and status.
    app = await openOnDocument((doc) => {
      doc.units[0] = { ...doc.units[0], id: hostile('id'), status: hostile('status') };
      return doc;
    });
    const { page } = app;
    await page.click('#nav [data-view="units"]');
    const foreign = (await readCards(page))[0];
    assert.deepEqual(foreign.buttons.map((b) => b[2]), [hostile('id'), `units:${hostile('id')}`]);
    assert.equal(foreign.badge, `${hostile('status')} badge busy`);
    await page.click('.unit-card:first-child [data-editunit]');
    assert.equal(await page.inputValue('#uUnit'), 'A-1');
    await page.click('#cancelModal');
    await page.click('[data-add="unit"]');
    const texts = { uProperty: hostile('p'), uUnit: hostile('u'), uFloor: hostile('f'), uType: hostile('t'), uMeters: hostile('m'), uNote: hostile('n') };
    await fill(page, texts);
    await page.click('#saveUnit');
    const stored = (await waitForStored(page, (d) => d.units.length === 5)).units[4];
    assert.deepEqual([stored.property, stored.unit, stored.floor, stored.type, stored.meters, stored.note],
      [texts.uProperty, texts.uUnit.trim(), texts.uFloor, texts.uType, texts.uMeters, texts.uNote]);
    const card = (await readCards(page))[4];
    assert.deepEqual([card.code, card.place, ...card.lines],
      [bengaliDigits(texts.uUnit.trim()), `${texts.uProperty} • ${bengaliDigits(texts.uFloor)}`, texts.uType, texts.uMeters, texts.uNote]);

    await page.click(`[data-editunit="${stored.id}"]`);
    assert.deepEqual((await readForm(page)).fields.filter((f) => f[0] in texts).map((f) => f[3]),
      Object.entries(texts).map(([id, text]) => (id === 'uUnit' ? text.trim() : text)));
    await page.click('#saveUnit');
    await page.waitForTimeout(200);
    assert.deepEqual((await storedDoc(page)).units[4], stored, 'an unchanged save writes the same texts back');

    await page.reload();
    await waitForStart(page);
    await page.click('#nav [data-view="units"]');
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.ran), undefined);
    assert.equal(await page.$$eval('#main img, #main script', (els) => els.length), 0);
    assert.deepEqual(app.errors, []);
  });
});
