// The tenant information form's lines: labels in the page's language, values from the records,
// and empty text (a blank line on paper) for anything the records do not hold.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useLang } from '../../webapp/src/logic/language.js';
import { registrationSections } from '../../webapp/src/logic/tenant-registration.js';

const valueOf = (sections, label) => sections.flatMap((section) => section.lines).find((line) => line.label === label).value;

test('stored values are shown in the page\'s language: dates by name, numbers with Bengali digits in Bengali, the document type named', () => {
  const tenant = { name: ' Rahim ', dob: '1987-05-18', phone: '01711000101', altPhone: '01811000102', idType: 'পাসপোর্ট', idNo: 'A1234567' };
  const residence = { building: 'Shapla Villa', unit: 'C-3', floor: '3', start: '2026-03-01' };
  const settings = { owner: 'Malek', phone: '01700-000000', address: 'Dhanmondi' };
  const cases = [
    ['en', 'Name', 'Rahim'], ['en', 'Date of birth', '18 May 1987'], ['en', 'Phone', '01711000101, 01811000102'],
    ['en', 'Identity document', 'Passport'], ['en', 'Document number', 'A1234567'], ['en', 'Unit', 'C-3'],
    ['en', 'Lease start date', '1 Mar 2026'], ["en", "Landlord's name", 'Malek'],
    ['bn', 'জন্মতারিখ', '১৮ মে ১৯৮৭'], ['bn', 'পরিচয়পত্রের ধরন', 'পাসপোর্ট'], ['bn', 'পরিচয়পত্র নম্বর', 'A১২৩৪৫৬৭'],
    ['bn', 'তলা', '৩'], ['bn', 'মোবাইল নম্বর', '০১৭১১০০০১০১, ০১৮১১০০০১০২'], ['bn', 'ভাড়া শুরুর তারিখ', '১ মার্চ ২০২৬']
  ];
  for (const [lang, label, expected] of cases) {
    useLang(lang);
    assert.equal(valueOf(registrationSections(tenant, residence, settings), label), expected, `${lang} ${label}`);
  }
});

test('whatever is missing or of no use on paper is empty: never undefined, null, a dash or [object Object]', () => {
  useLang('en');
  const documents = [
    [{ id: 'T-1', name: 'Karima', phone: '01911000201' }, {}, {}],
    [{ name: 'Karima', dob: null, idNo: 0, spouse: { nested: true }, idType: 'Ration card' }, null, 'not settings'],
    [undefined, undefined, undefined]
  ];
  for (const [tenant, residence, settings] of documents) {
    const lines = registrationSections(tenant, residence, settings).flatMap((section) => section.lines);
    assert.equal(lines.length, 29);
    for (const { label, value } of lines) {
      assert.equal(typeof value, 'string', label);
      assert.doesNotMatch(value, /undefined|null|—|object/, label);
    }
  }
  const [, odd] = documents;
  const sections = registrationSections(...odd);
  assert.deepEqual(['Name', 'Document number', 'Identity document', "Spouse's name", 'Date of birth'].map((label) => valueOf(sections, label)),
    ['Karima', '0', 'Ration card', '', '']);
  assert.deepEqual(['Marital status', 'Religion', 'Education'].map((label) => valueOf(sections, label)), ['', '', '']);
});
