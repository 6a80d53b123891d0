// The names the forms give the stored fields, for saying which field changed; a field without one
// is named by its key.
import { tr } from './language.js';

const LABELS = {
  tenants: {
    name: ['পূর্ণ নাম', 'Full name'], phone: ['মোবাইল নম্বর', 'Phone'], altPhone: ['বিকল্প মোবাইল', 'Alternate phone'],
    email: ['ই-মেইল', 'Email'], profession: ['পেশা', 'Profession'], organization: ['প্রতিষ্ঠান/কর্মস্থল', 'Organization'],
    note: ['নোট', 'Note']
  },
  units: {
    property: ['বাড়ি/ভবন', 'Property'], unit: ['ইউনিট', 'Unit'], floor: ['তলা', 'Floor'], type: ['ধরন', 'Type'],
    rent: ['মাসিক ভাড়া', 'Monthly rent'], service: ['সার্ভিস চার্জ', 'Service charge'], status: ['অবস্থা', 'Status'],
    meters: ['মিটার/ইউটিলিটি নম্বর', 'Meter / utility no.'], note: ['নোট', 'Note']
  }
};

export function fieldLabel(collection, field) {
  const label = LABELS[collection] && Object.hasOwn(LABELS[collection], field) ? LABELS[collection][field] : null;
  return label ? tr(...label) : field;
}
