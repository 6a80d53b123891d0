// The words of a record's history: field labels, values as the history shows them, what a deleted
// record is called, when a change was made and by which window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useLang } from '../../webapp/src/logic/language.js';
import { collectionLabel, fieldLabel, fieldValueText, recordTitle } from '../../webapp/src/logic/field-labels.js';
import { kindText, makerText, momentText } from '../../webapp/src/logic/history-text.js';

test('labels: the form\'s label per collection, a shared field\'s label, the key when no table names it', () => {
  const cases = [
    ['payments', 'paid', 'আদায়', 'Paid'],
    ['leases', 'monthlyRent', 'মাসিক ভাড়া', 'Monthly rent'],
    ['units', 'rent', 'মাসিক ভাড়া', 'Monthly rent'],
    ['payments', 'rent', 'ভাড়া', 'Rent'],
    ['leases', 'note', 'নোট/শর্ত', 'Note / Terms'],
    ['vehicles', 'note', 'নোট', 'Note'],
    ['tenants', 'shoeSize', 'shoeSize', 'shoeSize'],
    ['nowhere', 'tenant', 'ভাড়াটিয়া', 'Tenant'],
    ['tenants', 'constructor', 'constructor', 'constructor']
  ];
  for (const [collection, field, bn, en] of cases) {
    for (const [lang, label] of [['bn', bn], ['en', en]]) {
      useLang(lang);
      assert.equal(fieldLabel(collection, field), label, `${collection}.${field} in ${lang}`);
    }
  }
  useLang('en');
  assert.deepEqual([collectionLabel('tenants'), collectionLabel('toString')], ['Tenant', 'toString']);
});

test('values: money as taka, empty as a dash, codes and dates by their names, pictures as a word, objects shortened', () => {
  const longText = 'x'.repeat(80);
  const cases = [
    ['payments', 'paid', 5500, '৳ ৫,৫০০', '৳ 5,500'],
    ['payments', 'paid', '2500.5', '৳ ২,৫০০.৫০', '৳ 2,500.50'],
    ['expenses', 'amount', 0, '৳ ০', '৳ 0'],
    ['payments', 'paid', null, '—', '—'],
    ['tenants', 'note', '', '—', '—'],
    ['payments', 'serial', 12, '১২', '12'],
    ['units', 'floor', 3, '৩', '3'],
    ['leases', 'status', 'ended', 'শেষ', 'Ended'],
    ['maintenance', 'status', 'waiting', 'waiting', 'waiting'],
    ['payments', 'method', 'বিকাশ', 'বিকাশ', 'bKash'],
    ['payments', 'month', '2026-10', 'অক্টোবর ২০২৬', 'October 2026'],
    ['leases', 'start', '2026-01-05', '৫ জানুয়ারি ২০২৬', '5 Jan 2026'],
    ['tenants', 'dob', 'soon', 'soon', 'soon'],
    ['tenants', 'photo', 'stored-image:abc', 'ছবি', 'picture'],
    ['tenants', 'name', 'Rahim 12', 'Rahim 12', 'Rahim 12'],
    ['tenants', 'note', longText, `${'x'.repeat(59)}…`, `${'x'.repeat(59)}…`],
    ['leases', 'rentChanges', [{ from: '2026-01' }, { from: '2027-01' }], '২টি', '2 entries'],
    ['leases', 'rentChanges', [{ from: '2026-01' }], '১টি', '1 entry'],
    ['leases', 'moveInReceipt', { serial: 3, paid: { deposit: 1 } }, '{ serial: ৩, paid: … }', '{ serial: 3, paid: … }'],
    ['leases', 'opening', { note: longText }, `{ note: ${'x'.repeat(51)}…`, `{ note: ${'x'.repeat(51)}…`],
    ['units', 'shared', true, 'হ্যাঁ', 'yes']
  ];
  for (const [collection, field, value, bn, en] of cases) {
    for (const [lang, text] of [['bn', bn], ['en', en]]) {
      useLang(lang);
      assert.equal(fieldValueText(collection, field, value), text, `${collection}.${field} = ${JSON.stringify(value)} in ${lang}`);
    }
  }
});

test('what a deleted record is called: its naming fields as shown, the empty ones left out', () => {
  useLang('en');
  const cases = [
    ['tenants', { name: 'Rahim', phone: '0171' }, 'Rahim • 0171'],
    ['tenants', { phone: '0171' }, '0171'],
    ['payments', { serial: 7, tenant: 'Rahim', month: '2026-10', paid: 5000 }, '7 • Rahim • October 2026'],
    ['leases', { agreementNo: 'AGR-1', tenant: '' }, 'AGR-1'],
    ['payments', { tenant: 'Rahim' }, 'Rahim', 'RC-001 • Rahim'],
    ['units', { unit: { odd: true }, property: 'Tower' }, 'Tower'],
    ['tenants', {}, ''],
    ['nowhere', { name: 'x' }, '']
  ];
  for (const [collection, fields, title, withId = title] of cases) {
    assert.equal(recordTitle(collection, fields), title, JSON.stringify(fields));
    assert.equal(recordTitle(collection, fields, 'RC-001'), collection === 'payments' ? withId : title, `${JSON.stringify(fields)} with its id`);
  }
  useLang('bn');
  assert.equal(recordTitle('payments', { serial: 7, month: '2026-10' }), '৭ • অক্টোবর ২০২৬');
});

test('when, by whom and what kind: local date and time, this window, another window of this device, another device', () => {
  const at = new Date(2026, 11, 16, 9, 5).getTime();
  const cases = [
    ['bn', () => momentText(at), '১৬ ডিসেম্বর ২০২৬, ০৯:০৫'],
    ['en', () => momentText(at), '16 Dec 2026, 09:05'],
    ['en', () => momentText(NaN), '—'],
    ['en', () => makerText('DEV-1.W123456', 'DEV-1.W123456'), 'this window'],
    ['bn', () => makerText('DEV-1.W123456', 'DEV-1.W123456'), 'এই উইন্ডো'],
    ['en', () => makerText('DEV-1.W654321', 'DEV-1.W123456'), 'another window of this device'],
    ['en', () => makerText('DEV-12.W654321', 'DEV-1.W123456'), 'another device DEV-12.W654321'],
    ['en', () => makerText('PHONE', 'DEV-1.W123456'), 'another device PHONE'],
    ['en', () => kindText('restore'), 'Brought back'],
    ['bn', () => kindText('delete'), 'মুছে ফেলা'],
    ['en', () => kindText('toString'), 'toString']
  ];
  for (const [lang, make, expected] of cases) {
    useLang(lang);
    assert.equal(make(), expected, `${expected} in ${lang}`);
  }
});
