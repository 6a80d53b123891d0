// The tenant register: cards with their fallback pictures and current unit, the tenant form with
// its required fields and identity-type rules, the detail window and its gallery, edits in place.
import { afterEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { navCounters, storedDoc, waitForStart, waitForStored } from './lib/app.mjs';
import { collectDialogs, openOnDocument } from './lib/fixture.mjs';
import { bengaliDigits } from '../../webapp/src/logic/digits.js';

const FIELDS = [
  'id', 'name', 'phone', 'altPhone', 'email', 'gender', 'dob', 'blood', 'nationality', 'idType', 'idNo', 'father', 'mother',
  'spouse', 'profession', 'organization', 'officeAddress', 'presentAddress', 'permanentAddress', 'emergencyName',
  'emergencyPhone', 'emergencyRelation', 'familyMembers', 'previousLandlord', 'photo', 'idFront', 'idBack', 'extra1',
  'extra2', 'signature', 'note'
];
const ID_TYPES = ['জাতীয় পরিচয়পত্র (NID)', 'পাসপোর্ট', 'ড্রাইভিং লাইসেন্স', 'জন্ম নিবন্ধন', 'অন্যান্য পরিচয়পত্র'];

// The form's inputs by element id, with the record field each one writes.
const INPUTS = {
  tName: 'name', tPhone: 'phone', tAlt: 'altPhone', tEmail: 'email', tGender: 'gender', tDob: 'dob', tBlood: 'blood',
  tNationality: 'nationality', tFather: 'father', tMother: 'mother', tSpouse: 'spouse', tProfession: 'profession',
  tOrg: 'organization', tOffice: 'officeAddress', tFamily: 'familyMembers', tIdType: 'idType', tIdNo: 'idNo',
  tPresent: 'presentAddress', tPermanent: 'permanentAddress', tEmergencyName: 'emergencyName',
  tEmergencyPhone: 'emergencyPhone', tEmergencyRelation: 'emergencyRelation', tPrevious: 'previousLandlord', tNote: 'note'
};
// Phone numbers are stored in one form (01XXXXXXXXX), every other text as typed.
const PHONE_INPUTS = ['tPhone', 'tAlt', 'tEmergencyPhone'];
const TEXT_INPUTS = Object.keys(INPUTS).filter((id) => !['tDob', 'tIdType', 'tEmail', ...PHONE_INPUTS].includes(id));

const blankTenant = (id, name) => Object.fromEntries(FIELDS.map((f) => [f, f === 'id' ? id : f === 'name' ? name : '']));

const readCards = (page) => page.$$eval('.tenant-grid > .tenant-card', (cards) => cards.map((card) => ({
  photo: [card.querySelector(':scope > img.photo').getAttribute('src'), card.querySelector(':scope > img.photo').dataset.image],
  name: card.querySelector('h4').textContent,
  lines: Array.from(card.querySelectorAll('p')).map((p) => p.textContent),
  thumbs: Array.from(card.querySelectorAll('.uploadPreview img')).map((i) => [i.getAttribute('src'), i.dataset.image]),
  buttons: Array.from(card.querySelectorAll('.guest-actions button')).map((b) => [b.className, b.textContent,
    b.dataset.viewtenant || b.dataset.edittenant || `${b.dataset.deltype}:${b.dataset.delid}`])
})));

const readForm = (page) => page.evaluate(() => ({
  title: document.querySelector('.modalHead h3').textContent,
  cells: Array.from(document.querySelectorAll('.modalBody .formgrid > *')).map((cell) => {
    if (cell.classList.contains('sectionTitle')) return ['section', cell.textContent];
    if (cell.classList.contains('photoBox')) return ['slot', cell.querySelector('img').id];
    const input = cell.querySelector('input, select, textarea');
    if (!input) return ['empty', cell.className];
    // A date is typed as text; its kind is the date kind.
    return [input.id, cell.querySelector('label').textContent, input.dataset.datekind || input.type, input.value, cell.className];
  }),
  options: Array.from(document.querySelectorAll('#tIdType option')).map((o) => [o.value, o.textContent]),
  foot: Array.from(document.querySelectorAll('.modalFoot button')).map((b) => [b.id, b.className, b.textContent])
}));

const readDetail = (page) => page.evaluate(() => ({
  title: document.querySelector('.modalHead h3').textContent,
  photo: [document.querySelector('.identityBlock img.profileLarge').getAttribute('src'), document.querySelector('.identityBlock img.profileLarge').dataset.image],
  identity: Array.from(document.querySelectorAll('.identityText p')).map((p) => p.textContent),
  bold: Array.from(document.querySelectorAll('.identityText b')).map((b) => b.textContent),
  details: Array.from(document.querySelectorAll('.grid2 > .panel:first-child > p')).map((p) => p.textContent),
  heading: document.querySelector('.grid2 > .panel:last-child h3').textContent,
  gallery: Array.from(document.querySelectorAll('.docGallery > *')).map((cell) =>
    [cell.querySelector('img').getAttribute('src'), cell.querySelector('img').dataset.image, cell.querySelector('small').textContent]),
  foot: Array.from(document.querySelectorAll('.modalFoot button')).map((b) => [b.id, b.className, b.textContent])
}));

async function fillForm(page, values) {
  for (const [id, value] of Object.entries(values)) {
    if (id === 'tIdType') await page.selectOption('#tIdType', value);
    else await page.fill('#' + id, value);
  }
}

describe('tenants', () => {
  let app;
  afterEach(() => app.close());

  test('cards in stored order: fallback pictures, phones, identity, current unit by the first active lease, buttons', async () => {
    app = await openOnDocument((doc) => {
      doc.tenants.push({ ...blankTenant('T-003', 'ছবি ছাড়া'), phone: '০১৯০০', altPhone: '০১৮০০' });
      doc.leases[1].status = 'ended';
      doc.leases.push({ ...doc.leases[1], id: 'L-003', unit: 'C-9', status: 'active' }, { ...doc.leases[1], id: 'L-004', unit: 'C-10', status: 'active' });
      return doc;
    });
    const { page } = app;
    await page.click('#nav [data-view="tenants"]');
    assert.equal(await page.textContent('.pagehead h2'), 'ভাড়াটিয়া ও পরিচয়পত্র');
    assert.equal(await page.textContent('.pagehead p'), 'ভাড়াটিয়ার পূর্ণ তথ্য, ছবি, NID/পাসপোর্ট/অন্যান্য পরিচয়পত্রের ফটোকপি');
    assert.equal(await page.textContent('.pagehead [data-add="tenant"]'), '＋ নতুন ভাড়াটিয়া');
    const [first, second, third] = await readCards(page);
    const seed = app.seed.tenants[0];
    assert.deepEqual(first, {
      photo: ['assets/tenant1.svg', 'assets/tenant1.svg'],
      name: seed.name,
      lines: [`📞 ${seed.phone}`, `🪪 ${seed.idType}: ${bengaliDigits(seed.idNo)}`, '🏠 A-১'],
      thumbs: [['assets/id-front.svg', 'assets/id-front.svg'], ['assets/id-back.svg', 'assets/id-back.svg']],
      buttons: [['ghost mini', 'বিস্তারিত', 'T-001'], ['primary mini', '✏ এডিট', 'T-001'], ['danger mini', 'মুছুন', 'tenants:T-001']]
    });
    assert.equal(second.lines[2], '🏠 C-৯');
    assert.deepEqual(third, {
      ...third,
      photo: ['assets/photo-placeholder.svg', 'assets/photo-placeholder.svg'],
      lines: ['📞 ০১৯০০ • ০১৮০০', '🪪 : ', '🏠 কোনো সক্রিয় ইউনিট নেই'],
      thumbs: []
    });
    // Documents not given show as empty frames, never as stand-in pictures of a card.
    assert.deepEqual(await page.$$eval('.tenant-card:nth-child(3) .uploadPreview > *', (slots) => slots.map((slot) => [slot.className, slot.textContent])),
      [['emptySlot', 'সামনের ছবি নেই'], ['emptySlot', 'পেছনের ছবি নেই']]);

    await page.click('.topbar [data-lang="en"]');
    assert.equal(await page.textContent('.pagehead h2'), 'Tenants & Identity Documents');
    assert.equal(await page.textContent('.pagehead p'), 'Full tenant profile, photo and copies of NID/passport/other ID');
    assert.equal(await page.textContent('.pagehead [data-add="tenant"]'), '＋ New tenant');
    const english = await readCards(page);
    assert.equal(english[2].lines[2], '🏠 No active unit');
    assert.deepEqual(english[2].buttons.map((b) => b[1]), ['Details', '✏ Edit', 'Delete']);
    assert.deepEqual(app.errors, []);
  });

  test('no tenants: the page head, the search bar, an empty grid and its note, no counter', async () => {
    app = await openOnDocument((doc) => ({ ...doc, tenants: [] }));
    await app.page.click('#nav [data-view="tenants"]');
    assert.deepEqual(await app.page.$$eval('#main > *', (els) => els.map((el) => el.className)), ['pagehead', 'listbar', 'tenant-grid', 'listEmpty']);
    assert.equal(await app.page.innerHTML('.tenant-grid'), '');
    assert.equal((await navCounters(app.page)).tenants, null);
  });

  test('the new-tenant form: sections, fields, proposed values and buttons', async () => {
    app = await openOnDocument();
    const { page } = app;
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-add="tenant"]');
    const form = await readForm(page);
    assert.equal(form.title, 'নতুন ভাড়াটিয়া');
    assert.deepEqual(form.cells, [
      ['section', 'ব্যক্তিগত ও যোগাযোগ তথ্য'],
      ['tName', 'পূর্ণ নাম', 'text', '', 'field'],
      ['tPhone', 'মোবাইল নম্বর', 'text', '', 'field'],
      ['tAlt', 'বিকল্প মোবাইল', 'text', '', 'field'],
      ['tEmail', 'ই-মেইল', 'email', '', 'field'],
      ['tGender', 'লিঙ্গ', 'text', '', 'field'],
      ['tDob', 'জন্মতারিখ', 'date', '', 'field'],
      ['tBlood', 'রক্তের গ্রুপ', 'text', '', 'field'],
      ['tNationality', 'জাতীয়তা', 'text', 'বাংলাদেশি', 'field'],
      ['section', 'পরিবার ও পেশা'],
      ['tFather', 'পিতার নাম', 'text', '', 'field'],
      ['tMother', 'মাতার নাম', 'text', '', 'field'],
      ['tSpouse', 'স্বামী/স্ত্রীর নাম', 'text', '', 'field'],
      ['tProfession', 'পেশা', 'text', '', 'field'],
      ['tOrg', 'প্রতিষ্ঠান/কর্মস্থল', 'text', '', 'field'],
      ['tOffice', 'অফিস ঠিকানা', 'text', '', 'field'],
      ['tFamily', 'পরিবারের সদস্যদের নাম/সম্পর্ক', 'textarea', '', 'field span3'],
      ['section', 'পরিচয়পত্র'],
      ['tIdType', 'পরিচয়পত্রের ধরন', 'select-one', ID_TYPES[0], 'field'],
      ['tIdNo', 'পরিচয়পত্র নম্বর', 'text', '', 'field'],
      ['empty', ''],
      ['section', 'ঠিকানা ও জরুরি যোগাযোগ'],
      ['tPresent', 'বর্তমান ঠিকানা', 'textarea', '', 'field span2'],
      ['tPermanent', 'স্থায়ী ঠিকানা', 'textarea', '', 'field'],
      ['tEmergencyName', 'জরুরি ব্যক্তির নাম', 'text', '', 'field'],
      ['tEmergencyPhone', 'জরুরি মোবাইল', 'text', '', 'field'],
      ['tEmergencyRelation', 'সম্পর্ক', 'text', '', 'field'],
      ['tPrevious', 'আগের বাড়িওয়ালা/যোগাযোগ', 'text', '', 'field'],
      ['tNote', 'নোট', 'textarea', '', 'field span2'],
      ['section', 'ছবি ও পরিচয়পত্রের ফটোকপি'],
      ['slot', 'prev_photo'], ['slot', 'prev_idFront'], ['slot', 'prev_idBack'],
      ['slot', 'prev_extra1'], ['slot', 'prev_extra2'], ['slot', 'prev_signature']
    ]);
    assert.deepEqual(form.options, ID_TYPES.map((t) => [t, t]));
    assert.deepEqual(form.foot, [['cancelModal', 'ghost', 'বাতিল'], ['saveTenant', 'primary', 'ভাড়াটিয়া সংরক্ষণ']]);
    assert.deepEqual(await page.$$eval('.photoBox img', (imgs) => imgs.map((i) => i.getAttribute('src'))),
      ['assets/photo-placeholder.svg', null, null, null, null, null]);

    await page.click('#cancelModal');
    await page.click('.topbar [data-lang="en"]');
    await page.click('[data-add="tenant"]');
    const english = await readForm(page);
    assert.equal(english.title, 'New Tenant');
    assert.deepEqual(english.cells.filter((c) => c[0] === 'section').map((c) => c[1]),
      ['Personal & Contact Information', 'Family & Profession', 'Identity Document', 'Address & Emergency Contact', 'Photos & ID Copies']);
    assert.deepEqual(english.cells.filter((c) => c[0].startsWith('t')).map((c) => c[1]), [
      'Full name', 'Phone', 'Alternate phone', 'Email', 'Gender', 'Date of birth', 'Blood group', 'Nationality', 'Father', 'Mother',
      'Spouse', 'Profession', 'Organization', 'Office address', 'Family members / relations', 'ID type', 'ID number',
      'Present address', 'Permanent address', 'Emergency contact', 'Emergency phone', 'Relation', 'Previous landlord/contact', 'Note'
    ]);
    assert.deepEqual(english.options, ID_TYPES.map((t) => [t, t]));
    assert.deepEqual(english.foot.map((b) => b[2]), ['Cancel', 'Save tenant']);
  });

  test('name and phone are required, blanks refused; saved trimmed, every other field as typed, appended last', async () => {
    app = await openOnDocument();
    const { page } = app;
    const alerts = collectDialogs(page);
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-add="tenant"]');
    await fillForm(page, { tAlt: ' ০১৮ ', tNote: 'রাখা' });
    for (const [name, phone] of [['', ''], ['রহিম', ''], ['', '০১৭'], ['   ', '০১৭'], ['রহিম', '  \t ']]) {
      await fillForm(page, { tName: name, tPhone: phone });
      await page.click('#saveTenant');
    }
    assert.deepEqual(alerts, Array(5).fill('নাম ও মোবাইল দিন'));
    assert.deepEqual([await page.inputValue('#tAlt'), await page.inputValue('#tNote')], [' ০১৮ ', 'রাখা']);
    await page.click('#cancelModal');
    await page.click('.topbar [data-lang="en"]');
    await page.click('[data-add="tenant"]');
    await page.click('#saveTenant');
    assert.equal(alerts.at(-1), 'Enter name and phone');
    assert.deepEqual((await storedDoc(page)).tenants, app.seed.tenants);

    const typed = Object.fromEntries(TEXT_INPUTS.map((id) => [id, ` ${id} টেক্সট `]));
    await fillForm(page, { ...typed, tName: '  রহিম উদ্দিন ', tPhone: ' ০১৭০০-১১১২২২  ', tAlt: '+880 1811-000222', tEmergencyPhone: '',
      tEmail: 'rahim@example.com', tDob: '1990-02-03', tIdType: 'ড্রাইভিং লাইসেন্স' });
    await page.click('#saveTenant');
    assert.equal(await page.innerHTML('#modalRoot'), '');
    const doc = await waitForStored(page, (d) => d.tenants.length === 3);
    const added = doc.tenants[2];
    assert.match(added.id, /^T-[0-9A-Z]{11}$/);
    assert.deepEqual(Object.keys(added), FIELDS);
    const expected = blankTenant(added.id, 'রহিম উদ্দিন');
    for (const id of TEXT_INPUTS) expected[INPUTS[id]] = typed[id];
    Object.assign(expected, { name: 'রহিম উদ্দিন', phone: '01700111222', altPhone: '01811000222', email: 'rahim@example.com', dob: '1990-02-03',
      idType: 'ড্রাইভিং লাইসেন্স' });
    assert.deepEqual(added, expected);
    assert.deepEqual(doc.tenants.slice(0, 2), app.seed.tenants);
    assert.equal((await navCounters(page)).tenants, '3');
    assert.equal((await readCards(page))[2].name, 'রহিম উদ্দিন');
  });

  test('identity type: contains "জাতীয়" picks the first option, others by equal text, anything else the first', async () => {
    const cases = [
      ['জন্ম নিবন্ধন', 3], ['পাসপোর্ট', 1], ['ড্রাইভিং লাইসেন্স', 2], ['অন্যান্য পরিচয়পত্র', 4], [ID_TYPES[0], 0],
      ['স্মার্ট জাতীয় পরিচয়পত্র', 0], ['পাসপোর্ট ', 0], ['Student card', 0], ['', 0]
    ];
    app = await openOnDocument((doc) => {
      doc.tenants = cases.map(([type], i) => ({ ...blankTenant(`T-${i}`, `ভাড়াটিয়া ${i}`), phone: '01711000000', idType: type }));
      return doc;
    });
    const { page } = app;
    await page.click('#nav [data-view="tenants"]');
    for (const [i, [type, chosen]] of cases.entries()) {
      await page.click(`[data-edittenant="T-${i}"]`);
      assert.equal(await page.inputValue('#tIdType'), ID_TYPES[chosen], type);
      await page.click('#cancelModal');
    }
    // The stored text is replaced only by a type the landlord picks.
    await page.click('[data-edittenant="T-7"]');
    await page.selectOption('#tIdType', ID_TYPES[2]);
    await page.click('#saveTenant');
    const doc = await waitForStored(page, (d) => d.tenants[7].idType !== 'Student card');
    assert.equal(doc.tenants[7].idType, ID_TYPES[2]);
  });

  test('the detail window: identity block, details with dashes for empty values, gallery of non-empty documents only', async () => {
    app = await openOnDocument((doc) => {
      doc.tenants[1] = { ...doc.tenants[1], idFront: '', idBack: 'assets/id-back.svg', extra2: 'assets/tenant1.svg', signature: 'assets/icon.svg' };
      doc.tenants.push({ ...blankTenant('T-003', 'শূন্য'), phone: '০১৯' });
      return doc;
    });
    const { page } = app;
    const t = app.seed.tenants[0];
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-viewtenant="T-001"]');
    assert.deepEqual(await readDetail(page), {
      title: t.name,
      photo: ['assets/tenant1.svg', 'assets/tenant1.svg'],
      identity: [
        `📞 ${bengaliDigits(t.phone)}`, `✉ ${t.email}`, `🪪 ${t.idType}: ${bengaliDigits(t.idNo)}`,
        `লিঙ্গ: ${t.gender} • জন্মতারিখ: ১৮ মে ১৯৮৭ • রক্ত: ${t.blood}`,
        `পেশা: ${t.profession} • ${t.organization}`, 'বর্তমান ইউনিট: A-১'
      ],
      bold: [bengaliDigits(t.phone), t.idType, 'A-১'],
      details: [
        `পিতা: ${t.father}`, `মাতা: ${t.mother}`, `স্বামী/স্ত্রী: ${t.spouse}`, `পরিবার: ${t.familyMembers}`,
        `বর্তমান ঠিকানা: ${t.presentAddress}`, `স্থায়ী ঠিকানা: ${t.permanentAddress}`,
        `জরুরি যোগাযোগ: ${t.emergencyName} • ${t.emergencyPhone} • ${t.emergencyRelation}`,
        `আগের বাড়িওয়ালা: ${t.previousLandlord}`, `নোট: ${t.note}`
      ],
      heading: 'পরিচয়পত্র ও ডকুমেন্ট',
      gallery: [['assets/id-front.svg', 'assets/id-front.svg', 'পরিচয়পত্রের সামনের দিক'], ['assets/id-back.svg', 'assets/id-back.svg', 'পরিচয়পত্রের পেছনের দিক']],
      foot: [['recordHistory', 'ghost', '🕘 ইতিহাস'], ['tenantStatement', 'ghost', '📄 বিবরণী'], ['tenantRegistration', 'ghost', '🪪 নিবন্ধন ফরম'], ['editTenantFromDetail', 'primary', '✏ এডিট']]
    });
    assert.deepEqual(await page.$$eval('.grid2 > .panel', (panels) => panels.length), 2);
    assert.equal(await page.$$eval('.grid2 > .panel:first-child > hr.soft', (hrs) => hrs.length), 1);

    await page.click('#xModal');
    await page.click('[data-viewtenant="T-002"]');
    assert.deepEqual((await readDetail(page)).gallery.map((g) => g[2]), ['পরিচয়পত্রের পেছনের দিক', 'অতিরিক্ত ২', 'স্বাক্ষর']);

    await page.click('#xModal');
    await page.click('.topbar [data-lang="en"]');
    await page.click('[data-viewtenant="T-003"]');
    const empty = await readDetail(page);
    assert.deepEqual(empty, {
      ...empty,
      photo: ['assets/photo-placeholder.svg', 'assets/photo-placeholder.svg'],
      identity: ['📞 ০১৯', '✉ —', '🪪 : ', 'Gender: — • DOB: — • Blood: —', 'Profession: — • ', 'Current unit: —'],
      details: ['Father: —', 'Mother: —', 'Spouse: —', 'Family: —', 'Present address: —', 'Permanent address: —',
        'Emergency: — • — • ', 'Previous landlord: —', 'Note: —'],
      heading: 'ID & Documents',
      gallery: [],
      foot: [['recordHistory', 'ghost', '🕘 History'], ['tenantStatement', 'ghost', '📄 Statement'], ['tenantRegistration', 'ghost', '🪪 Police form'], ['editTenantFromDetail', 'primary', '✏ Edit']]
    });

    await page.click('#editTenantFromDetail');
    assert.equal(await page.textContent('.modalHead h3'), 'Edit Tenant');
    assert.equal(await page.inputValue('#tName'), 'শূন্য');
    assert.equal(await page.$$eval('.modal', (m) => m.length), 1);
    assert.deepEqual(app.errors, []);
  });

  test('editing keeps position and id; renaming leaves the copied name in other records; the card still finds the lease', async () => {
    app = await openOnDocument();
    const { page } = app;
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-edittenant="T-001"]');
    const form = await readForm(page);
    assert.equal(form.title, 'ভাড়াটিয়া এডিট');
    assert.deepEqual(form.foot.map((b) => b[2]), ['বাতিল', 'পরিবর্তন সংরক্ষণ']);
    const t = app.seed.tenants[0];
    assert.deepEqual(form.cells.filter((c) => c[0] in INPUTS).map((c) => [c[0], c[3]]),
      Object.keys(INPUTS).filter((id) => form.cells.some((c) => c[0] === id)).map((id) => [id, t[INPUTS[id]]]));
    await fillForm(page, { tName: 'আরিফ হোসেন খান', tBlood: 'O-' });
    await page.click('#saveTenant');
    const doc = await waitForStored(page, (d) => d.tenants[0].name === 'আরিফ হোসেন খান');
    assert.deepEqual(doc.tenants.map((x) => x.id), ['T-001', 'T-002']);
    // Only what was typed is written: the numbers stay as they were stored.
    assert.deepEqual(doc.tenants[0], { ...t, name: 'আরিফ হোসেন খান', blood: 'O-' });
    for (const name of ['leases', 'payments', 'utilities', 'vehicles', 'visitors']) {
      assert.deepEqual(doc[name], app.seed[name], name);
    }
    assert.equal(doc.leases[0].tenant, t.name);
    const card = (await readCards(page))[0];
    assert.deepEqual([card.name, card.lines[2]], ['আরিফ হোসেন খান', '🏠 A-১']);
  });

  test('markup, quotes and ampersands in every text field show as typed in the card, detail window and form, and run nothing', async () => {
    const hostile = (id) => `<img src=x onerror="window.ran=1">${id} "q" 'a' & &amp; </textarea><script>window.ran=2</script>`;
    // A record from elsewhere (a restored backup) with such texts as its identifier and image sources.
    const foreign = { ...blankTenant(hostile('id'), 'বিদেশি'), phone: '০১৭', photo: hostile('photo'), idFront: hostile('front'), extra1: hostile('extra') };
    app = await openOnDocument((doc) => { doc.tenants.unshift(foreign); return doc; });
    const { page } = app;
    await page.click('#nav [data-view="tenants"]');
    const first = (await readCards(page))[0];
    assert.deepEqual([first.photo, first.thumbs[0]], [[foreign.photo, foreign.photo], [foreign.idFront, foreign.idFront]]);
    assert.deepEqual(first.buttons.map((b) => b[2]), [foreign.id, foreign.id, `tenants:${foreign.id}`]);
    await page.click('.tenant-card:first-child [data-viewtenant]');
    assert.deepEqual((await readDetail(page)).gallery, [[foreign.idFront, foreign.idFront, 'পরিচয়পত্রের সামনের দিক'], [foreign.extra1, foreign.extra1, 'অতিরিক্ত ১']]);
    await page.click('.docGallery img');
    assert.equal(await page.getAttribute('.imagePreview', 'src'), foreign.idFront);
    await page.click('#xModal');
    await page.click('.tenant-card:first-child [data-edittenant]');
    assert.equal(await page.getAttribute('#prev_photo', 'src'), foreign.photo);
    // Its stored phone breaks the rule: it shows, and must be mended before the record is saved again.
    assert.equal(await page.inputValue('#tPhone'), '০১৭');
    await page.click('#saveTenant');
    assert.equal(await page.textContent('#tPhoneProblem'), 'মোবাইল নম্বর ১১ সংখ্যার হবে (০১XXXXXXXXX)');
    await fillForm(page, { tPhone: '01711000999' });
    await page.click('#saveTenant');
    // Only the mended phone is written; the rest stays as stored.
    assert.deepEqual((await waitForStored(page, (d) => d.tenants[0].phone === '01711000999')).tenants[0], { ...foreign, phone: '01711000999' });

    const inputs = [...TEXT_INPUTS, 'tEmail'];
    const typed = Object.fromEntries(inputs.map((id) => [id, hostile(id)]));
    await page.click('#nav [data-view="tenants"]');
    await page.click('[data-add="tenant"]');
    await fillForm(page, { ...typed, tPhone: hostile('tPhone') });
    await page.click('#saveTenant');
    assert.equal(await page.textContent('#tPhoneProblem'), 'মোবাইল নম্বরে শুধু সংখ্যা থাকবে');
    const phones = { tPhone: '01711 000 111', tAlt: '8801911000222', tEmergencyPhone: '০১৮১১০০০৩৩৩' };
    await fillForm(page, phones);
    await page.click('#saveTenant');
    const added = (await waitForStored(page, (d) => d.tenants.length === 4)).tenants[3];
    for (const id of inputs) assert.equal(added[INPUTS[id]], typed[id], id);
    assert.deepEqual([added.phone, added.altPhone, added.emergencyPhone], ['01711000111', '01911000222', '01811000333']);

    const card = (await readCards(page))[3];
    assert.equal(card.name, typed.tName);
    assert.deepEqual(card.lines.slice(0, 2), ['📞 ০১৭১১০০০১১১ • ০১৯১১০০০২২২', `🪪 ${ID_TYPES[0]}: ${bengaliDigits(typed.tIdNo)}`]);
    await page.click(`[data-viewtenant="${added.id}"]`);
    const detail = await readDetail(page);
    assert.equal(detail.title, typed.tName);
    assert.equal(detail.identity[1], `✉ ${typed.tEmail}`);
    assert.equal(detail.identity[3], `লিঙ্গ: ${typed.tGender} • জন্মতারিখ: — • রক্ত: ${typed.tBlood}`);
    assert.equal(detail.identity[4], `পেশা: ${typed.tProfession} • ${typed.tOrg}`);
    assert.deepEqual(detail.details, [
      `পিতা: ${typed.tFather}`, `মাতা: ${typed.tMother}`, `স্বামী/স্ত্রী: ${typed.tSpouse}`, `পরিবার: ${typed.tFamily}`,
      `বর্তমান ঠিকানা: ${typed.tPresent}`, `স্থায়ী ঠিকানা: ${typed.tPermanent}`,
      `জরুরি যোগাযোগ: ${typed.tEmergencyName} • 01811000333 • ${typed.tEmergencyRelation}`,
      `আগের বাড়িওয়ালা: ${typed.tPrevious}`, `নোট: ${typed.tNote}`
    ]);
    await page.click('#editTenantFromDetail');
    for (const id of inputs) assert.equal(await page.inputValue('#' + id), typed[id], id);
    await page.click('#saveTenant');
    await page.waitForTimeout(200);
    assert.deepEqual((await storedDoc(page)).tenants[3], added, 'an unchanged save writes the same texts back');

    await page.reload();
    await waitForStart(page);
    await page.click('#nav [data-view="tenants"]');
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.ran), undefined);
    assert.equal(await page.$$eval('#main script, #main img:not(.photo):not(.uploadPreview img)', (els) => els.length), 0);
    assert.equal(await page.$$eval('#main img, #main .uploadPreview .emptySlot', (els) => els.length), 12,
      'a photo and two document slots on each of the four cards');
    assert.deepEqual(app.errors, []);
  });
});
