/*
 * What the history calls a record's fields, and how it shows their values: the labels the forms
 * use, [Bengali, English], per collection. A field no table names shows its stored key. A field's
 * kind says how its value reads: money as taka, dates and months as the page writes them, status
 * codes and payment methods by their names, pictures as a word; other objects shortened.
 */
import { tr } from './language.js';
import { dateText, digitsText, money, monthName, statusLabel } from './format.js';
import { methodText } from './payment-methods.js';
import { receiptNumber } from './receipt-serials.js';
import { hasOwn, isPlainRecord } from './values.js';

export const COLLECTION_LABELS = {
  properties: ['ভবন', 'Building'],
  units: ['ইউনিট', 'Unit'],
  tenants: ['ভাড়াটিয়া', 'Tenant'],
  leases: ['ভাড়ার চুক্তি', 'Agreement'],
  payments: ['ভাড়া রসিদ', 'Rent receipt'],
  utilities: ['ইউটিলিটি বিল', 'Utility bill'],
  vehicles: ['গাড়ি', 'Vehicle'],
  maintenance: ['মেরামত কাজ', 'Maintenance job'],
  visitors: ['ভিজিটর', 'Visitor'],
  expenses: ['খরচ', 'Expense'],
  notices: ['নোটিশ', 'Notice']
};

// Fields that several collections share, named alike in their forms.
const COMMON = {
  tenant: ['ভাড়াটিয়া', 'Tenant'],
  tenantId: ['ভাড়াটিয়ার আইডি', 'Tenant id'],
  unit: ['ইউনিট', 'Unit'],
  unitId: ['ইউনিটের আইডি', 'Unit id'],
  property: ['ভবন', 'Building'],
  date: ['তারিখ', 'Date'],
  month: ['মাস', 'Month'],
  note: ['নোট', 'Note'],
  phone: ['মোবাইল', 'Phone'],
  status: ['অবস্থা', 'Status'],
  method: ['পদ্ধতি', 'Method']
};

const LABELS = {
  properties: { name: ['ভবনের নাম', 'Building name'], address: ['ঠিকানা', 'Address'], owner: ['মালিক/ব্যবস্থাপক', 'Owner / manager'] },
  units: {
    property: ['বাড়ি/ভবনের নাম', 'Property'], unit: ['ফ্ল্যাট/ইউনিট', 'Unit'], floor: ['তলা', 'Floor'], type: ['ধরন', 'Type'],
    rent: ['মাসিক ভাড়া', 'Monthly rent'], service: ['সার্ভিস চার্জ', 'Service charge'], meters: ['মিটার/ইউটিলিটি নম্বর', 'Meter / utility no.']
  },
  tenants: {
    name: ['পূর্ণ নাম', 'Full name'], phone: ['মোবাইল নম্বর', 'Phone'], altPhone: ['বিকল্প মোবাইল', 'Alternate phone'],
    email: ['ই-মেইল', 'Email'], gender: ['লিঙ্গ', 'Gender'], dob: ['জন্মতারিখ', 'Date of birth'], blood: ['রক্তের গ্রুপ', 'Blood group'],
    nationality: ['জাতীয়তা', 'Nationality'], father: ['পিতার নাম', 'Father'], mother: ['মাতার নাম', 'Mother'],
    spouse: ['স্বামী/স্ত্রীর নাম', 'Spouse'], profession: ['পেশা', 'Profession'], organization: ['প্রতিষ্ঠান/কর্মস্থল', 'Organization'],
    officeAddress: ['অফিস ঠিকানা', 'Office address'], familyMembers: ['পরিবারের সদস্যদের নাম/সম্পর্ক', 'Family members / relations'],
    idType: ['পরিচয়পত্রের ধরন', 'ID type'], idNo: ['পরিচয়পত্র নম্বর', 'ID number'], presentAddress: ['বর্তমান ঠিকানা', 'Present address'],
    permanentAddress: ['স্থায়ী ঠিকানা', 'Permanent address'], emergencyName: ['জরুরি ব্যক্তির নাম', 'Emergency contact'],
    emergencyPhone: ['জরুরি মোবাইল', 'Emergency phone'], emergencyRelation: ['সম্পর্ক', 'Relation'],
    previousLandlord: ['আগের বাড়িওয়ালা/যোগাযোগ', 'Previous landlord/contact'], photo: ['ভাড়াটিয়ার ছবি', 'Tenant photo'],
    idFront: ['পরিচয়পত্রের সামনের দিক', 'ID front'], idBack: ['পরিচয়পত্রের পেছনের দিক', 'ID back'],
    extra1: ['অতিরিক্ত ডকুমেন্ট ১', 'Additional document 1'], extra2: ['অতিরিক্ত ডকুমেন্ট ২', 'Additional document 2'],
    signature: ['ভাড়াটিয়ার স্বাক্ষর', 'Tenant signature']
  },
  leases: {
    agreementNo: ['চুক্তি নম্বর', 'Agreement no.'], start: ['শুরুর তারিখ', 'Start date'], end: ['শেষ তারিখ', 'End date'],
    monthlyRent: ['মাসিক ভাড়া', 'Monthly rent'], serviceCharge: ['সার্ভিস চার্জ', 'Service charge'], deposit: ['জামানত', 'Deposit'],
    advance: ['অগ্রিম', 'Advance'], dueDay: ['ভাড়া দেওয়ার দিন', 'Due day'], increment: ['ভাড়া বৃদ্ধির নিয়ম', 'Increment'],
    witness1: ['সাক্ষী ১', 'Witness 1'], witness2: ['সাক্ষী ২', 'Witness 2'], note: ['নোট/শর্ত', 'Note / Terms'],
    opening: ['আগের জের', 'Balance brought forward'], moveOut: ['বাসা ছাড়ার তারিখ', 'Moved out'],
    moveInReceipt: ['জামানত ও অগ্রিম রসিদ', 'Deposit & advance receipt'], settlement: ['নিষ্পত্তি', 'Settlement'],
    rentChanges: ['ভাড়া পরিবর্তন', 'Rent changes']
  },
  payments: {
    serial: ['রসিদ নং', 'Receipt no.'], month: ['ভাড়ার মাস', 'Rent month'], date: ['পরিশোধের তারিখ', 'Payment date'],
    rent: ['ভাড়া', 'Rent'], service: ['সার্ভিস চার্জ', 'Service'], utility: ['ইউটিলিটি', 'Utility'], other: ['অন্যান্য চার্জ', 'Other'],
    discount: ['ছাড়', 'Discount'], paid: ['আদায়', 'Paid'], receiptFigures: ['রসিদের হিসাব', 'Receipt figures']
  },
  utilities: {
    electric: ['বিদ্যুৎ', 'Electricity'], gas: ['গ্যাস', 'Gas'], water: ['পানি', 'Water'], service: ['সার্ভিস চার্জ', 'Service charge'],
    other: ['অন্যান্য', 'Other'], note: ['নোট/মিটার রিডিং', 'Note / meter reading']
  },
  vehicles: {
    vehicleType: ['গাড়ির ধরন', 'Vehicle type'], vehicleNo: ['গাড়ি নম্বর', 'Vehicle no.'], driver: ['ড্রাইভার', 'Driver'],
    slot: ['পার্কিং স্লট', 'Parking slot']
  },
  maintenance: {
    category: ['ধরন', 'Category'], issue: ['সমস্যা/কাজ', 'Issue / Task'], cost: ['খরচ', 'Cost'], assigned: ['দায়িত্বপ্রাপ্ত', 'Assigned to']
  },
  visitors: {
    visitor: ['ভিজিটরের নাম', 'Visitor name'], entry: ['প্রবেশ সময়', 'Entry time'], exit: ['বাহির সময়', 'Exit time'], purpose: ['উদ্দেশ্য', 'Purpose']
  },
  expenses: { category: ['ধরন', 'Category'], description: ['বিবরণ', 'Description'], amount: ['টাকা', 'Amount'] },
  notices: { title: ['শিরোনাম', 'Title'], body: ['নোটিশ', 'Notice'] }
};

const MONEY = {
  units: ['rent', 'service'],
  leases: ['monthlyRent', 'serviceCharge', 'deposit', 'advance'],
  payments: ['rent', 'service', 'utility', 'other', 'discount', 'paid'],
  utilities: ['electric', 'gas', 'water', 'service', 'other'],
  maintenance: ['cost'],
  expenses: ['amount']
};
const DATES = ['date', 'start', 'end', 'dob', 'moveOut'];
const PICTURES = ['photo', 'idFront', 'idBack', 'extra1', 'extra2', 'signature'];
const SHORT_LENGTH = 60;

const own = (table, key) => (isPlainRecord(table) && hasOwn(table, key) ? table[key] : undefined);

// The field's label in the page's language (or in `language`, 'bn' or 'en'), or its key when no
// table names it.
export function fieldLabel(collection, field, language) {
  const names = own(own(LABELS, collection), field) || own(COMMON, field);
  if (!names) return field;
  if (language === 'bn') return names[0];
  if (language === 'en') return names[1];
  return tr(names[0], names[1]);
}

export function collectionLabel(collection) {
  const names = own(COLLECTION_LABELS, collection);
  return names ? tr(names[0], names[1]) : collection;
}

function shortened(text) {
  return text.length > SHORT_LENGTH ? `${text.slice(0, SHORT_LENGTH - 1)}…` : text;
}

// An object or list in one short line: its first members as "key: value", the rest cut off.
function objectText(value) {
  if (Array.isArray(value)) return digitsText(tr(`${value.length}টি`, `${value.length} ${value.length === 1 ? 'entry' : 'entries'}`));
  const parts = Object.keys(value).map((key) => {
    const member = value[key];
    const text = member !== null && typeof member === 'object' ? '…' : String(member);
    return `${key}: ${text}`;
  });
  return digitsText(shortened(`{ ${parts.join(', ')} }`));
}

const isEmpty = (value) => value === null || value === undefined || value === '';

// A field's value as the history shows it; nothing written shows as "—".
export function fieldValueText(collection, field, value) {
  if (isEmpty(value)) return '—';
  if ((own(MONEY, collection) || []).includes(field) && (typeof value === 'number' || typeof value === 'string')) return money(value);
  if (typeof value === 'object') return objectText(value);
  if (typeof value === 'boolean') return value ? tr('হ্যাঁ', 'yes') : tr('না', 'no');
  if (PICTURES.includes(field)) return tr('ছবি', 'picture');
  if (field === 'status') return statusLabel(value);
  if (field === 'method') return methodText(value);
  if (field === 'month') return monthName(value);
  if (DATES.includes(field)) return dateText(value);
  return typeof value === 'number' ? digitsText(value) : shortened(String(value));
}

// What a record is called in a list of deleted records, from its fields (a delete's `was`).
const TITLE_FIELDS = {
  properties: ['name'], units: ['unit', 'property'], tenants: ['name', 'phone'], leases: ['agreementNo', 'tenant'],
  payments: ['tenant', 'month'], utilities: ['tenant', 'month'], vehicles: ['vehicleNo', 'tenant'],
  maintenance: ['issue', 'unit'], visitors: ['visitor', 'date'], expenses: ['description', 'category'], notices: ['title', 'date']
};

// A payment is known by its receipt number: its serial, or for an older one its id.
export function recordTitle(collection, fields, id = '') {
  const receipt = collection === 'payments' ? digitsText(receiptNumber({ ...fields, id })) : '';
  const parts = (own(TITLE_FIELDS, collection) || [])
    .filter((field) => !isEmpty(own(fields, field)) && typeof own(fields, field) !== 'object')
    .map((field) => fieldValueText(collection, field, own(fields, field)));
  return shortened((receipt ? [receipt, ...parts] : parts).join(' • '));
}
