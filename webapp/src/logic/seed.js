/*
 * The documents a device can start on: the sample (invented names and numbers, never real people)
 * for looking around, or an empty one for the landlord's own data.
 *
 * `SEED` is the sample as shipped; every version before the choice of a first start stored it as it
 * stands (the first ones with the tenants' e-mail addresses in Bengali letters, `SAMPLE_EDITIONS`).
 * A sample stored since carries `sample: true` on each of its records, so that it can be told apart
 * and removed in one step (logic/sample-data.js). Should the sample ever change, the one shipped
 * before goes into `SAMPLE_EDITIONS`, so that its records are still recognised.
 */
import { COLLECTIONS } from './backup-check.js';


const PLACE = {
  building: 'শাপলা ভিলা',
  town: 'নমুনাপুর'
};

export const SEED = {
  settings: {
    name: 'Tovra House Rent Management',
    owner: 'বাড়িওয়ালার নাম',
    phone: '০১৭০০-০০০০০০',
    address: PLACE.town + ', বাংলাদেশ',
    currency: 'BDT',
    rentDay: 5
  },
  properties: [
    { id: 'PR-001', name: PLACE.building, address: PLACE.town, floors: 5, note: 'আবাসিক ভবন' }
  ],
  units: [
    { id: 'U-101', property: PLACE.building, unit: 'A-1', floor: '১ম তলা', type: '২ বেডরুম', rent: 12000, service: 1000, status: 'occupied', meters: 'বিদ্যুৎ: E-101 • গ্যাস: G-101', note: 'বারান্দা, ২ বাথ' },
    { id: 'U-102', property: PLACE.building, unit: 'A-2', floor: '১ম তলা', type: '২ বেডরুম', rent: 11500, service: 1000, status: 'available', meters: 'বিদ্যুৎ: E-102 • গ্যাস: G-102', note: '২ বাথ' },
    { id: 'U-201', property: PLACE.building, unit: 'B-1', floor: '২য় তলা', type: '৩ বেডরুম', rent: 16000, service: 1200, status: 'occupied', meters: 'বিদ্যুৎ: E-201 • গ্যাস: G-201', note: 'ফ্যামিলি ইউনিট' },
    { id: 'U-202', property: PLACE.building, unit: 'B-2', floor: '২য় তলা', type: '৩ বেডরুম', rent: 15500, service: 1200, status: 'maintenance', meters: 'বিদ্যুৎ: E-202 • গ্যাস: G-202', note: 'রংয়ের কাজ চলছে' }
  ],
  tenants: [
    {
      id: 'T-001', name: 'আরিফ হোসেন', phone: '০১৭১১-০০০১০১', altPhone: '', email: 'arif.hossain@example.com',
      gender: 'পুরুষ', dob: '1987-05-18', blood: 'B+', nationality: 'বাংলাদেশি',
      idType: 'জাতীয় পরিচয়পত্র (NID)', idNo: 'SAMPLE-NID-001',
      father: 'আব্দুল হোসেন', mother: 'রাশিদা বেগম', spouse: 'নাসরিন আক্তার',
      profession: 'ব্যবসা', organization: 'হোসেন ট্রেডার্স', officeAddress: 'বাজার রোড, ' + PLACE.town,
      presentAddress: 'ইউনিট A-1, ' + PLACE.building, permanentAddress: 'গ্রাম: কাশবন, জেলা: মেঘনাপাড়',
      emergencyName: 'সাকিব হোসেন', emergencyPhone: '০১৭১১-০০০১০২', emergencyRelation: 'ভাই',
      familyMembers: 'স্ত্রী: নাসরিন আক্তার; সন্তান: রাইয়ান (১০), রিদা (৭)',
      previousLandlord: 'মোতালেব মিয়া • ০১৭১১-০০০১০৩',
      photo: 'assets/tenant1.svg', idFront: 'assets/id-front.svg', idBack: 'assets/id-back.svg',
      extra1: '', extra2: '', signature: '', note: 'নমুনা ভাড়াটিয়া'
    },
    {
      id: 'T-002', name: 'সুমাইয়া রহমান', phone: '০১৮১১-০০০২০১', altPhone: '', email: 'sumaiya.rahman@example.com',
      gender: 'নারী', dob: '1991-11-07', blood: 'A+', nationality: 'বাংলাদেশি',
      idType: 'পাসপোর্ট', idNo: 'SAMPLE-PASSPORT-002',
      father: 'মাহবুব রহমান', mother: 'শাহনাজ পারভীন', spouse: 'তানভীর আহমেদ',
      profession: 'শিক্ষক', organization: PLACE.town + ' উচ্চ বিদ্যালয়', officeAddress: PLACE.town,
      presentAddress: 'ইউনিট B-1, ' + PLACE.building, permanentAddress: 'গ্রাম: শিমুলতলা, জেলা: পদ্মাপাড়',
      emergencyName: 'তানভীর আহমেদ', emergencyPhone: '০১৮১১-০০০২০২', emergencyRelation: 'স্বামী',
      familyMembers: 'স্বামী ও ১ সন্তান',
      previousLandlord: '',
      photo: 'assets/tenant2.svg', idFront: 'assets/id-front.svg', idBack: 'assets/id-back.svg',
      extra1: '', extra2: '', signature: '', note: ''
    }
  ],
  leases: [
    { id: 'L-001', agreementNo: 'AGR-2026-001', tenantId: 'T-001', tenant: 'আরিফ হোসেন', unit: 'A-1', start: '2026-01-01', end: '2026-12-31', monthlyRent: 12000, serviceCharge: 1000, deposit: 24000, advance: 12000, dueDay: 5, increment: 'বার্ষিক ৫%', status: 'active', witness1: 'মনিরুল ইসলাম', witness2: 'জাহিদ হাসান', note: 'পরিবারসহ বসবাস' },
    { id: 'L-002', agreementNo: 'AGR-2026-002', tenantId: 'T-002', tenant: 'সুমাইয়া রহমান', unit: 'B-1', start: '2026-03-01', end: '2027-02-28', monthlyRent: 16000, serviceCharge: 1200, deposit: 32000, advance: 16000, dueDay: 5, increment: 'বার্ষিক ৫%', status: 'active', witness1: 'ফারহানা ইয়াসমিন', witness2: '', note: '' }
  ],
  payments: [
    { id: 'RC-001', tenantId: 'T-001', tenant: 'আরিফ হোসেন', unit: 'A-1', month: '2026-09', date: '2026-09-04', rent: 12000, service: 1000, utility: 1800, other: 0, discount: 0, paid: 14800, method: 'নগদ', note: 'সেপ্টেম্বর ভাড়া' },
    { id: 'RC-002', tenantId: 'T-002', tenant: 'সুমাইয়া রহমান', unit: 'B-1', month: '2026-09', date: '2026-09-05', rent: 16000, service: 1200, utility: 2200, other: 0, discount: 0, paid: 19400, method: 'বিকাশ', note: 'সেপ্টেম্বর ভাড়া' }
  ],
  utilities: [
    { id: 'UB-001', tenantId: 'T-001', tenant: 'আরিফ হোসেন', unit: 'A-1', month: '2026-09', electric: 1250, gas: 450, water: 100, service: 1000, other: 0, note: 'মিটার রিডিং সংরক্ষিত' },
    { id: 'UB-002', tenantId: 'T-002', tenant: 'সুমাইয়া রহমান', unit: 'B-1', month: '2026-09', electric: 1500, gas: 450, water: 250, service: 1200, other: 0, note: '' }
  ],
  vehicles: [
    { id: 'V-001', tenantId: 'T-001', tenant: 'আরিফ হোসেন', unit: 'A-1', vehicleType: 'মোটরসাইকেল', vehicleNo: 'SAMPLE-11-1234', driver: 'আরিফ হোসেন', phone: '০১৭১১-০০০১০১', slot: 'P-03', note: '' }
  ],
  maintenance: [
    { id: 'M-001', date: '2026-09-20', unit: 'B-2', category: 'রং/মেরামত', issue: 'ড্রয়িং রুমে রং ও স্যাঁতসেঁতে মেরামত', cost: 8500, status: 'open', assigned: 'রাজমিস্ত্রি কামাল উদ্দিন', note: '' }
  ],
  visitors: [
    { id: 'VS-001', date: '2026-09-23', tenant: 'আরিফ হোসেন', unit: 'A-1', visitor: 'জাহিদ হাসান', phone: '০১৯১১-০০০৩০১', entry: '18:10', exit: '20:15', purpose: 'সাক্ষাৎ' }
  ],
  expenses: [
    { id: 'EX-001', date: '2026-09-18', category: 'মেরামত', description: 'পানির পাম্প সার্ভিসিং', amount: 3200, method: 'নগদ', note: '' }
  ],
  notices: [
    { id: 'N-001', date: '2026-09-22', title: 'মাসিক ভাড়া পরিশোধ', body: 'প্রতি মাসের ৫ তারিখের মধ্যে ভাড়া পরিশোধ করুন।' }
  ]
};

export function cloneSeed() {
  return JSON.parse(JSON.stringify(SEED));
}

// Marks a record as one of the sample's.
export const SAMPLE_MARK = 'sample';

// The sample to store: each record of each collection marked, the settings as they are.
export function sampleDocument() {
  const doc = cloneSeed();
  for (const name of COLLECTIONS) doc[name] = doc[name].map((record) => ({ ...record, [SAMPLE_MARK]: true }));
  return doc;
}

// The settings of an empty document: every member the forms and printed sheets read, as empty text
// or the usual default.
export const EMPTY_SETTINGS = Object.freeze({ name: '', owner: '', phone: '', address: '', currency: 'BDT', rentDay: 5 });

// A document with every collection present and empty.
export function emptyDocument() {
  return { settings: { ...EMPTY_SETTINGS }, ...Object.fromEntries(COLLECTIONS.map((name) => [name, []])) };
}

// Every sample a version of the application stored, the current one first.
const FIRST_EMAILS = { 'T-001': 'আরিফ.হোসেন@example.com', 'T-002': 'সুমাইয়া.রহমান@example.com' };
export const SAMPLE_EDITIONS = Object.freeze([
  SEED,
  { ...SEED, tenants: SEED.tenants.map((tenant) => ({ ...tenant, email: FIRST_EMAILS[tenant.id] })) }
]);
