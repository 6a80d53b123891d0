// Backup, restore and settings: the downloaded file byte for byte, restoring it, files that are no
// backup, completing a partial backup, a restore that cannot be stored, and the settings form.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { KEYS, navCounters, storedDoc, storedKey, waitForStart, waitForStored } from './lib/app.mjs';
import { SETTINGS, TRICKY, documentWith, openOnDocument, showView } from './lib/rental.mjs';

// 02:00 on 1 October in Dhaka, when UTC still reads 30 September.
const DHAKA_NIGHT = { time: new Date('2026-10-01T02:00:00+06:00'), timezoneId: 'Asia/Dhaka' };
const VIEWS = ['dashboard', 'units', 'tenants', 'leases', 'payments', 'utilities', 'vehicles', 'maintenance', 'visitors',
  'expenses', 'notices', 'reports', 'backup', 'settings'];
const COLLECTIONS = ['properties', 'units', 'tenants', 'leases', 'payments', 'utilities', 'vehicles', 'maintenance',
  'visitors', 'expenses', 'notices'];

const PHOTO = 'data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHR8eHR0a';
// Members in an order of their own, one of them unknown; texts that JSON must escape and texts it must not.
const DOC = {
  extraMember: { kept: ['থাকবে', 2.5, null, true, { deep: [] }] },
  ...documentWith({
    units: [{ id: 'U1', unit: 'A-1', status: 'occupied', unknownField: 'stays' }],
    tenants: [{ id: 'T1', name: 'রহিম "ভাই"\\নতুন\n\tলাইন 😀', phone: '০১৭১১', photo: PHOTO, idFront: 'assets/id-front.svg', idBack: '' }],
    leases: [{ id: 'L1', tenantId: 'T1', tenant: 'রহিম', unit: 'A-1', status: 'active', monthlyRent: 1000, serviceCharge: 0 }],
    maintenance: [{ id: 'M1', status: 'open' }],
    notices: [{ id: 'N1', date: '2026-09-01', title: TRICKY, body: 'x' }]
  }),
  settings: { ...SETTINGS, logo: 'kept too' }
};
const DOC_TEXT = JSON.stringify(DOC, null, 2);

const jsonFile = (text, name = 'backup.json') => ({ name, mimeType: 'application/json', buffer: Buffer.from(text, 'utf8') });

async function downloadBackup(page) {
  await showView(page, 'backup');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#downloadBackup')]);
  return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
}

// Picks a file through the label's chooser, confirms the restore when the page asks, and gives the
// message the page shows afterwards.
async function restoreThroughChooser(page, file) {
  const dialog = page.waitForEvent('dialog');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#main label.uploadBtn')]);
  await chooser.setFiles(file);
  const asked = await Promise.race([dialog.then(() => false), page.waitForSelector('#confirmRestore').then(() => true)]);
  if (asked) await page.click('#confirmRestore', { noWaitAfter: true });
  const shown = await dialog;
  const message = [shown.type(), shown.message()];
  await shown.accept();
  return message;
}

// A mark on the drawn view that a redraw would take away.
const markView = (page) => page.evaluate(() => { document.querySelector('#main .panel').dataset.mark = 'kept'; });
const viewMarked = (page) => page.evaluate(() => document.querySelector('#main .panel').dataset.mark === 'kept');

describe('backup download', () => {
  let app;
  before(async () => {
    app = await openOnDocument(DOC, DHAKA_NIGHT);
    await app.page.evaluate(() => {
      window.urls = [];
      const create = URL.createObjectURL;
      const revoke = URL.revokeObjectURL;
      URL.createObjectURL = (blob) => { const url = create(blob); window.urls.push(['made', url, blob.type]); return url; };
      URL.revokeObjectURL = (url) => { window.urls.push(['released', url]); revoke(url); };
    });
  });
  after(() => app.close());

  test('the view: head, panel, the download button and the label that holds the file input', async () => {
    await showView(app.page, 'backup');
    const parts = await app.page.evaluate(() => {
      const input = document.querySelector('#restoreFile');
      return {
        head: [document.querySelector('#main .pagehead h2').textContent, document.querySelector('#main .pagehead p').textContent,
          document.querySelector('#main .pagehead > div:last-child').innerHTML],
        panel: [document.querySelector('#main .panel h3').textContent, document.querySelector('#main .panel p').textContent],
        button: [document.querySelector('.toolbar #downloadBackup').className, document.querySelector('#downloadBackup').textContent],
        label: [input.parentElement.tagName, input.parentElement.className, input.parentElement.textContent, input.type, input.accept]
      };
    });
    assert.deepEqual(parts, {
      head: ['Backup & Restore', 'Save and restore local data as JSON', ''],
      panel: ['Local data safety', 'Tenant photos, ID copies and business data stay in this device IndexedDB. Download backups regularly.'],
      button: ['primary', '⬇ Download backup'],
      label: ['LABEL', 'ghost uploadBtn', '⬆ Restore backup', 'file', 'application/json']
    });
    await app.page.click('.topbar [data-lang="bn"]');
    assert.deepEqual(await app.page.evaluate(() => [
      document.querySelector('#main .pagehead h2').textContent, document.querySelector('#main .pagehead p').textContent,
      document.querySelector('#main .panel h3').textContent, document.querySelector('#main .panel p').textContent,
      document.querySelector('#downloadBackup').textContent, document.querySelector('#main label.uploadBtn').textContent
    ]), ['ব্যাকআপ ও রিস্টোর', 'লোকাল ডেটা JSON ফাইলে সংরক্ষণ ও পুনরুদ্ধার', 'লোকাল ডেটা নিরাপত্তা',
      'ভাড়াটিয়ার ছবি ও পরিচয়পত্রসহ সব ব্যবসায়িক তথ্য এই ডিভাইসের IndexedDB-তে থাকে। নিয়মিত ব্যাকআপ ডাউনলোড করে রাখুন।',
      '⬇ ব্যাকআপ ডাউনলোড', '⬆ ব্যাকআপ রিস্টোর']);
    await app.page.click('.topbar [data-lang="en"]');
  });

  test('the file is the document as two-space JSON in UTF-8, named by the local date, and the link is released after a second', async () => {
    let dialogs = 0;
    app.page.on('dialog', () => { dialogs++; });
    const { name, bytes } = await downloadBackup(app.page);
    assert.equal(name, 'Tovra-House-Rent-Backup-2026-10-01.json');
    assert.ok(bytes.equals(Buffer.from(DOC_TEXT, 'utf8')), 'exact bytes');
    assert.equal(bytes[0], '{'.charCodeAt(0), 'no byte-order mark');
    assert.equal(bytes.at(-1), '}'.charCodeAt(0), 'no final line break');
    assert.match(bytes.toString('utf8'), /"রহিম \\"ভাই\\"\\\\নতুন\\n\\tলাইন 😀"/);
    const urls = await app.page.evaluate(() => window.urls);
    assert.deepEqual(urls.map(([what, , type]) => [what, type]), [['made', 'application/json']]);
    await app.page.waitForFunction(() => window.urls.length === 2, null, { timeout: 3000 });
    assert.deepEqual((await app.page.evaluate(() => window.urls))[1], ['released', urls[0][1]]);
    assert.deepEqual(await storedDoc(app.page), DOC);
    assert.equal(dialogs, 0);
  });
});

describe('restore asks first and can be undone; the reminder to back up', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(DOC, { time: new Date('2026-12-15T10:00:00+06:00'), timezoneId: 'Asia/Dhaka' });
    page = app.page;
  });
  after(() => app.close());

  test('the file is set against the device; cancel changes nothing; after a restore one click brings the old data back', async () => {
    await showView(page, 'backup');
    assert.equal(await page.textContent('#backupReminder'), 'Download a backup now so that nothing can be lost.');
    const other = documentWith({ tenants: [{ id: 'T9', name: 'Other', phone: '01711000999' }, { id: 'T8', name: 'More', phone: '01711000888' }],
      payments: [{ id: 'P1', date: '2026-12-01' }] });
    const choose = async () => {
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#main label.uploadBtn')]);
      await chooser.setFiles(jsonFile(JSON.stringify(other)));
      await page.waitForSelector('#confirmRestore');
    };
    await choose();
    const rows = await page.$$eval('.modal tbody tr', (trs) => trs.map((tr) => Array.from(tr.cells).map((td) => td.textContent)));
    assert.deepEqual(rows.filter(([name]) => ['Tenants', 'Units', 'Payments', 'Newest date'].includes(name)),
      [['Units', '0', '1'], ['Tenants', '2', '1'], ['Payments', '1', '0'], ['Newest date', '1 Dec 2026', '1 Sep 2026']]);
    await page.click('#cancelModal');
    assert.deepEqual(await storedDoc(page), DOC);

    await choose();
    const message = page.waitForEvent('dialog');
    await page.click('#confirmRestore', { noWaitAfter: true });
    await (await message).accept();
    await waitForStored(page, (doc) => doc.tenants.length === 2);
    assert.match(await page.textContent('#safetyCopy'), /Tenants: 1 • Agreements: 1 • Payments: 0/);

    page.once('dialog', (dialog) => dialog.accept());
    const back = page.waitForEvent('dialog', { predicate: (dialog) => dialog.type() === 'alert' });
    await page.click('#undoRestore', { noWaitAfter: true });
    assert.equal((await back).message(), 'The earlier data is back');
    await (await back).accept();
    // The earlier data comes back whole, its pictures too.
    assert.deepEqual(await waitForStored(page, (doc) => doc.tenants.length === 1), DOC);
    assert.equal(await page.$('#safetyCopy'), null);

    await downloadBackup(page);
    assert.equal(await page.textContent('#lastBackup'), 'Last backup: 15 Dec 2026 • changes since: 0');
    assert.equal(await page.$('#backupReminder'), null);
    assert.deepEqual(app.errors, []);
  });
});

describe('restore', () => {
  let app;
  let page;
  before(async () => {
    app = await openOnDocument(DOC);
    page = app.page;
  });
  after(() => app.close());

  test('an emptied backup empties the data; restoring the downloaded backup gives back the same document', async () => {
    const original = await downloadBackup(page);
    const empty = { settings: { name: 'Other' }, ...Object.fromEntries(COLLECTIONS.map((name) => [name, []])) };
    assert.deepEqual(await restoreThroughChooser(page, jsonFile(JSON.stringify(empty))), ['alert', 'Backup restored']);
    assert.deepEqual(await storedDoc(page), empty);
    assert.equal((await navCounters(page)).tenants, null);
    assert.equal((await navCounters(page)).maintenance, null);

    await page.click('.topbar [data-lang="bn"]');
    assert.deepEqual(await restoreThroughChooser(page, jsonFile(original.bytes.toString('utf8'))), ['alert', 'ব্যাকআপ রিস্টোর হয়েছে']);
    await page.click('.topbar [data-lang="en"]');
    const stored = await storedDoc(page);
    assert.equal(JSON.stringify(stored, null, 2), DOC_TEXT, 'same members in the same order');
    assert.deepEqual(await navCounters(page), { ...Object.fromEntries(VIEWS.map((key) => [key, null])), tenants: '1', maintenance: '1' });
    assert.equal(await page.getAttribute('#nav .navbtn.active', 'data-view'), 'backup');
    assert.equal(await page.evaluate(() => document.querySelector('#restoreFile').files.length), 0, 'a fresh file input');
    assert.ok((await downloadBackup(page)).bytes.equals(original.bytes));
    assert.deepEqual(app.errors, []);
  });

  const INVALID = [
    ['text that is not JSON', jsonFile('not json')],
    ['an empty file', jsonFile('')],
    ['a binary file', { name: 'photo.jpg', mimeType: 'image/jpeg', buffer: Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x00, 0xfe]) }],
    ['null', jsonFile('null')],
    ['a number', jsonFile('42')],
    ['a text', jsonFile('"tenants units leases"')],
    ['a list', jsonFile('[{"tenants":[],"units":[],"leases":[]}]')],
    ['an object without the three members', jsonFile('{"settings":{},"tenants":[],"units":[]}')],
    ['a member that is false, 0 or empty text', jsonFile('{"tenants":[],"units":0,"leases":""}')],
    ['a collection that is not a list', jsonFile('{"tenants":[],"units":[],"leases":[],"payments":{}}')],
    ['one of the three that is not a list', jsonFile('{"tenants":{"T1":{}},"units":[],"leases":[]}')],
    ['settings that are not a record', jsonFile('{"tenants":[],"units":[],"leases":[],"settings":null}')],
    ['records that no view can draw', jsonFile('{"tenants":[],"units":[],"leases":[],"payments":[null]}')]
  ];

  test('files that are no backup: "Invalid backup file", nothing changed in memory, in storage or on the page', async () => {
    const before = await downloadBackup(page);
    const stored = await storedDoc(page);
    const fallback = await storedKey(page, KEYS.fallback);
    for (const [what, file] of INVALID) {
      await markView(page);
      assert.deepEqual(await restoreThroughChooser(page, file), ['alert', 'Invalid backup file'], what);
      assert.equal(await viewMarked(page), true, `${what}: the view is not drawn again`);
    }
    assert.deepEqual(await storedDoc(page), stored);
    assert.equal(await storedKey(page, KEYS.fallback), fallback);
    assert.ok((await downloadBackup(page)).bytes.equals(before.bytes), 'the document in memory is unchanged');
    assert.deepEqual(await navCounters(page), { ...Object.fromEntries(VIEWS.map((key) => [key, null])), tenants: '1', maintenance: '1' });
    assert.deepEqual(app.errors, []);
  });

  test('cancelling the chooser does nothing', async () => {
    await showView(page, 'backup');
    await markView(page);
    const stored = await storedDoc(page);
    let dialogs = 0;
    const count = () => { dialogs++; };
    page.on('dialog', count);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#main label.uploadBtn')]);
    await chooser.setFiles([]);
    await page.waitForTimeout(300);
    page.off('dialog', count);
    assert.equal(dialogs, 0);
    assert.equal(await viewMarked(page), true);
    assert.deepEqual(await storedDoc(page), stored);
  });

  test('a restore that cannot be stored shows "Invalid backup file" and keeps the previous document everywhere', async () => {
    const before = await downloadBackup(page);
    const stored = await storedDoc(page);
    const fallback = await storedKey(page, KEYS.fallback);
    await page.evaluate(() => {
      window.failWrites = true;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () {
        if (window.failWrites) throw new DOMException('disk full', 'QuotaExceededError');
        return put.apply(this, arguments);
      };
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (window.failWrites && key.endsWith('_fallback')) throw new DOMException('full', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    });
    const other = JSON.stringify({ tenants: [], units: [], leases: [] });
    assert.deepEqual(await restoreThroughChooser(page, jsonFile(other)), ['alert', 'Invalid backup file']);
    assert.equal(await page.isVisible('#saveWarning'), false, 'nothing unsaved to warn about');
    assert.deepEqual(await storedDoc(page), stored);
    assert.equal(await storedKey(page, KEYS.fallback), fallback);
    assert.equal((await navCounters(page)).tenants, '1');
    assert.ok((await downloadBackup(page)).bytes.equals(before.bytes));

    await page.evaluate(() => { window.failWrites = false; });
    assert.deepEqual(await restoreThroughChooser(page, jsonFile(other)), ['alert', 'Backup restored']);
    assert.equal((await navCounters(page)).tenants, null);
  });
});

describe('a backup with only the three members', () => {
  test('is completed with empty collections and settings; every view draws, after a restart too', async () => {
    const app = await openOnDocument(DOC);
    const { page } = app;
    try {
      await showView(page, 'backup');
      const partial = '{"leases":[],"zzz":{"unknown":1},"tenants":[{"id":"T9","name":"Solo"}],"units":[]}';
      assert.deepEqual(await restoreThroughChooser(page, jsonFile(partial)), ['alert', 'Backup restored']);
      const expected = {
        leases: [], zzz: { unknown: 1 }, tenants: [{ id: 'T9', name: 'Solo' }], units: [],
        properties: [], payments: [], utilities: [], vehicles: [], maintenance: [], visitors: [], expenses: [], notices: [],
        settings: {}
      };
      const stored = await waitForStored(page, (doc) => doc.zzz !== undefined);
      assert.equal(JSON.stringify(stored), JSON.stringify(expected));
      for (const key of VIEWS) {
        await showView(page, key);
        assert.ok((await page.innerHTML('#main')).length > 0, key);
      }
      await showView(page, 'settings');
      assert.deepEqual(await page.$$eval('#main .formgrid input:not([type="password"])', (inputs) => inputs.map((i) => i.value)), ['', '', '', '', '']);
      await page.reload();
      await waitForStart(page);
      for (const key of VIEWS) await showView(page, key);
      assert.equal((await navCounters(page)).tenants, '1');
      assert.equal((await downloadBackup(page)).bytes.toString('utf8'), JSON.stringify(expected, null, 2));
      assert.deepEqual(app.errors, []);
    } finally {
      await app.close();
    }
  });
});

describe('settings', () => {
  let app;
  let page;
  const STORED = { name: 'House', owner: 'Owner', currency: 'BDT', phone: '0171', logo: 'kept', address: 'Town', rentDay: 5 };
  before(async () => {
    app = await openOnDocument(documentWith({ settings: STORED }));
    page = app.page;
    page.on('dialog', (dialog) => { throw new Error(`unexpected message: ${dialog.message()}`); });
  });
  after(() => app.close());

  const readForm = () => page.$$eval('#main .panel:has(#saveSettings) .formgrid > .field', (fields) => fields.map((field) => {
    const input = field.querySelector('input');
    const label = field.querySelector('label');
    return [input.id, label.htmlFor === input.id ? label.textContent : null, input.type, input.value, field.className,
      input.getAttribute('min'), input.getAttribute('max')];
  }));

  test('the form shows the stored values in both languages', async () => {
    await showView(page, 'settings');
    assert.deepEqual(await page.evaluate(() => [
      document.querySelector('#main .pagehead h2').textContent, document.querySelector('#main .pagehead p').textContent,
      document.querySelector('#main .panel .guest-actions #saveSettings').className, document.querySelector('#saveSettings').textContent
    ]), ['Settings', 'Property name, owner, contact and rent due date', 'primary', 'Save']);
    assert.deepEqual(await readForm(), [
      ['sName', 'Property / app name', 'text', 'House', 'field', null, null],
      ['sOwner', 'Owner / Manager', 'text', 'Owner', 'field', null, null],
      ['sPhone', 'Phone', 'text', '0171', 'field', null, null],
      ['sAddress', 'Address', 'text', 'Town', 'field span2', null, null],
      ['sRentDay', 'Rent due day', 'text', '5', 'field', '1', '31']
    ]);
    await page.click('.topbar [data-lang="bn"]');
    assert.deepEqual((await readForm()).map((field) => field[1]),
      ['বাড়ি বা প্রতিষ্ঠানের নাম', 'মালিক/ব্যবস্থাপক', 'মোবাইল', 'ঠিকানা', 'ভাড়া দেওয়ার শেষ দিন']);
    assert.deepEqual(await page.evaluate(() => [document.querySelector('#main .pagehead h2').textContent,
      document.querySelector('#main .pagehead p').textContent, document.querySelector('#saveSettings').textContent]),
    ['সেটিংস', 'বাড়ির নাম, মালিক, যোগাযোগ ও ভাড়া গ্রহণের তারিখ', 'সংরক্ষণ']);
    await page.click('.topbar [data-lang="en"]');
  });

  const SAVES = [
    ['an empty due day stores 5', ['  Name  ', ' Me ', ' 01 ', ' Road 1 ', ''], 5],
    ['12 is stored as a number', [TRICKY, '', '', '', '12'], 12],
    ['31 is the last day allowed', ['House', 'Owner', '0171', 'Town', '31'], 31],
    ['Bengali digits from a Bengali keyboard are a day', ['House', 'Owner', '0171', 'Town', '১৫'], 15]
  ];

  for (const [rule, [name, owner, phone, address, day], rentDay] of SAVES) {
    test(`saving: ${rule}; texts kept as typed, other members kept in place`, async () => {
      await showView(page, 'settings');
      await page.fill('#sName', name);
      await page.fill('#sOwner', owner);
      await page.fill('#sPhone', phone);
      await page.fill('#sAddress', address);
      await page.fill('#sRentDay', day);
      await page.click('#saveSettings');
      const expected = { name, owner, currency: 'BDT', phone, logo: 'kept', address, rentDay };
      const stored = await waitForStored(page, (doc) => JSON.stringify(doc.settings) === JSON.stringify(expected));
      assert.equal(JSON.stringify(stored.settings), JSON.stringify(expected));
      assert.deepEqual((await readForm()).map((field) => field[3]), [name, owner, phone, address, String(rentDay)]);
      assert.equal(await page.evaluate(() => window.__ran), undefined);
    });
  }
  test('a due day outside 1 to 31, or not whole, is refused next to its field and nothing is stored', async () => {
    await showView(page, 'settings');
    const before = (await storedDoc(page)).settings;
    for (const day of ['0', '45', '2.5', '-3', 'x']) {
      await page.fill('#sRentDay', day);
      await page.click('#saveSettings');
      assert.equal(await page.textContent('#sRentDayProblem'), 'Enter a day from 1 to 31', day);
      assert.equal(await page.getAttribute('#sRentDay', 'aria-invalid'), 'true');
    }
    assert.deepEqual((await storedDoc(page)).settings, before);
    await page.fill('#sRentDay', '10');
    await page.click('#saveSettings');
    const stored = await waitForStored(page, (doc) => doc.settings.rentDay === 10);
    assert.equal(stored.settings.rentDay, 10);
  });
});
