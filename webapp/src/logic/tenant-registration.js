/*
 * The tenant information form that a landlord hands to the police (ভাড়াটিয়া নিবন্ধন ফরম): its
 * sections and labelled lines in the page's language, filled from the tenant, the active lease, its
 * unit and the landlord's settings. A value the records do not hold is empty text, printed as a
 * blank line to be filled in by hand.
 */
import { tr } from './language.js';
import { dateText, digitsText } from './format.js';
import { isBlank, isPlainRecord } from './values.js';

// The identity document types the tenant form offers, stored in Bengali, named in English.
const ID_TYPES_EN = {
  'জাতীয় পরিচয়পত্র (NID)': 'National ID card (NID)',
  'পাসপোর্ট': 'Passport',
  'ড্রাইভিং লাইসেন্স': 'Driving licence',
  'জন্ম নিবন্ধন': 'Birth registration',
  'অন্যান্য পরিচয়পত্র': 'Other identity document'
};

// A stored value as text; missing members and values of no use on paper are empty.
function text(value) {
  if (isBlank(value) || typeof value === 'object') return '';
  return String(value).trim();
}

// Numbers (phones, document numbers, unit codes) with Bengali digits in Bengali.
function digits(value) {
  return digitsText(text(value));
}

function idType(value) {
  const stored = text(value);
  return tr(stored, ID_TYPES_EN[stored] || stored);
}

function joinedPhones(first, second) {
  return [digits(first), digits(second)].filter(Boolean).join(', ');
}

const line = (bn, en, value, wide = false) => ({ label: tr(bn, en), value, wide });

/*
 * The form's sections, each { title, lines: [{ label, value, wide }] }, in the printed order.
 * `residence` is { building, unit, floor, start } of the tenant's active lease, empty without one;
 * `settings` is the landlord's, whatever the stored document holds there.
 */
export function registrationSections(tenant, residence, settings) {
  const t = isPlainRecord(tenant) ? tenant : {};
  const r = isPlainRecord(residence) ? residence : {};
  const s = isPlainRecord(settings) ? settings : {};
  return [
    {
      title: tr('ভাড়াটিয়ার ব্যক্তিগত তথ্য', "Tenant's personal details"),
      lines: [
        line('নাম', 'Name', text(t.name), true),
        line('পিতার নাম', "Father's name", text(t.father)),
        line('মাতার নাম', "Mother's name", text(t.mother)),
        line('স্বামী/স্ত্রীর নাম', "Spouse's name", text(t.spouse)),
        line('জন্মতারিখ', 'Date of birth', dateText(text(t.dob))),
        // The records hold no marital status, religion or education: the tenant writes them in.
        line('বৈবাহিক অবস্থা', 'Marital status', ''),
        line('ধর্ম', 'Religion', ''),
        line('শিক্ষাগত যোগ্যতা', 'Education', ''),
        line('মোবাইল নম্বর', 'Phone', joinedPhones(t.phone, t.altPhone)),
        line('ই-মেইল', 'E-mail', text(t.email)),
        line('পরিচয়পত্রের ধরন', 'Identity document', idType(t.idType)),
        line('পরিচয়পত্র নম্বর', 'Document number', digits(t.idNo))
      ]
    },
    {
      title: tr('ঠিকানা ও পেশা', 'Addresses and occupation'),
      lines: [
        line('বর্তমান ঠিকানা', 'Present address', text(t.presentAddress), true),
        line('স্থায়ী ঠিকানা', 'Permanent address', text(t.permanentAddress), true),
        line('পেশা', 'Profession', text(t.profession)),
        line('প্রতিষ্ঠান/কর্মস্থল', 'Organisation', text(t.organization)),
        line('অফিসের ঠিকানা', 'Office address', text(t.officeAddress), true)
      ]
    },
    {
      title: tr('জরুরি যোগাযোগ ও পরিবার', 'Emergency contact and family'),
      lines: [
        line('জরুরি যোগাযোগের নাম', 'Emergency contact', text(t.emergencyName)),
        line('সম্পর্ক', 'Relation', text(t.emergencyRelation)),
        line('জরুরি মোবাইল নম্বর', 'Emergency phone', digits(t.emergencyPhone)),
        line('পরিবারের সদস্যদের নাম ও সম্পর্ক', 'Family members and relations', text(t.familyMembers), true),
        line('আগের বাড়িওয়ালার নাম ও যোগাযোগ', 'Previous landlord and contact', text(t.previousLandlord), true)
      ]
    },
    {
      title: tr('বাসা', 'Residence'),
      lines: [
        line('বাড়ি/ভবন', 'Building', text(r.building)),
        line('ইউনিট', 'Unit', digits(r.unit)),
        line('তলা', 'Floor', digits(r.floor)),
        line('ভাড়া শুরুর তারিখ', 'Lease start date', dateText(text(r.start)))
      ]
    },
    {
      title: tr('বাড়িওয়ালা', 'Landlord'),
      lines: [
        line('বাড়িওয়ালার নাম', "Landlord's name", text(s.owner)),
        line('মোবাইল নম্বর', 'Phone', digits(s.phone)),
        line('ঠিকানা', 'Address', text(s.address), true)
      ]
    }
  ];
}
