// The large document of the web benchmarks, made in the page from the application's sample data:
// 1,000 units, tenants without pictures and leases, 24,000 payments and utility bills, 5,000
// visitors and 2,000 expenses.
import { cloneSeed } from '../../webapp/src/logic/seed.js';
import { DB_NAME, waitForStart } from '../../tests/web/lib/app.mjs';

// Runs in the page on a copy of the sample data, which it fills.
export function largeDocument(doc) {
  const pad = (n, width) => String(n).padStart(width, '0');
  const month = (i) => `${2024 + Math.floor(i / 12) % 2}-${pad(i % 12 + 1, 2)}`;
  const statuses = ['occupied', 'available', 'maintenance'];
  doc.units = Array.from({ length: 1000 }, (_, i) => ({
    id: `U-${pad(i, 4)}`, property: 'শাপলা ভিলা', unit: `X-${i}`, floor: `${i % 10 + 1} তলা`, type: '২ বেডরুম',
    rent: 10000 + i, service: 1000, status: statuses[i % 3], meters: `বিদ্যুৎ: E-${i} • গ্যাস: G-${i}`, note: 'নমুনা'
  }));
  doc.tenants = Array.from({ length: 1000 }, (_, i) => ({
    id: `T-${pad(i, 4)}`, name: `ভাড়াটিয়া ${i}`, phone: `০১৭১১-${pad(i, 6)}`, altPhone: '', email: `t${i}@example.com`,
    gender: 'পুরুষ', dob: '1990-01-01', blood: 'B+', nationality: 'বাংলাদেশি', idType: 'জাতীয় পরিচয়পত্র (NID)',
    idNo: `NID-${i}`, father: 'পিতা', mother: 'মাতা', spouse: 'স্ত্রী', profession: 'চাকরি', organization: 'প্রতিষ্ঠান',
    officeAddress: 'অফিস', presentAddress: `ইউনিট X-${i}`, permanentAddress: 'গ্রাম, জেলা', emergencyName: 'ভাই',
    emergencyPhone: '০১৮১১-০০০০০০', emergencyRelation: 'ভাই', familyMembers: 'স্ত্রী ও ২ সন্তান', previousLandlord: '',
    photo: '', idFront: '', idBack: '', extra1: '', extra2: '', signature: '', note: ''
  }));
  doc.leases = doc.tenants.map((t, i) => ({
    id: `L-${pad(i, 4)}`, agreementNo: `AGR-2025-${pad(i, 4)}`, tenantId: t.id, tenant: t.name, unit: `X-${i}`,
    start: '2025-01-01', end: '2026-12-31', monthlyRent: 10000 + i, serviceCharge: 1000, deposit: 20000, advance: 10000,
    dueDay: 5, increment: 'বার্ষিক ৫%', status: 'active', witness1: 'সাক্ষী ১', witness2: '', note: ''
  }));
  doc.payments = Array.from({ length: 24000 }, (_, i) => {
    const lease = doc.leases[i % 1000];
    return {
      id: `RC-${pad(i, 6)}`, tenantId: lease.tenantId, tenant: lease.tenant, unit: lease.unit, month: month(Math.floor(i / 1000)),
      date: '2025-01-04', rent: lease.monthlyRent, service: 1000, utility: 1800, other: 0, discount: 0,
      paid: lease.monthlyRent + 2800, method: 'নগদ', note: 'মাসিক ভাড়া'
    };
  });
  doc.utilities = doc.payments.map((p, i) => ({
    id: `UB-${pad(i, 6)}`, tenantId: p.tenantId, tenant: p.tenant, unit: p.unit, month: p.month,
    electric: 1250, gas: 450, water: 100, service: 1000, other: 0, note: ''
  }));
  doc.visitors = Array.from({ length: 5000 }, (_, i) => ({
    id: `VS-${pad(i, 5)}`, date: '2025-06-01', tenant: doc.leases[i % 1000].tenant, unit: doc.leases[i % 1000].unit,
    visitor: `অতিথি ${i}`, phone: '০১৯১১-০০০০০০', entry: '18:00', exit: '19:00', purpose: 'সাক্ষাৎ'
  }));
  doc.expenses = Array.from({ length: 2000 }, (_, i) => ({
    id: `EX-${pad(i, 5)}`, date: '2025-06-01', category: 'মেরামত', description: 'খরচ', amount: 500 + i, method: 'নগদ', note: ''
  }));
  return doc;
}

// Makes the large document in the page (only the sample data crosses over), stores it where
// start-up reads it and reloads, so the application loads it as a stored document whether the page
// runs the built app.js or the modules; gives its size as JSON text. With `limit`, each collection
// keeps only its first `limit` records: the same kind of document, small.
export async function loadLargeDocument(page, limit = 0) {
  const size = await page.evaluate(([make, seed, name, most]) => new Promise((resolve, reject) => {
    const doc = new Function(`return (${make});`)()(seed);
    if (most > 0) Object.keys(doc).forEach((key) => { if (Array.isArray(doc[key])) doc[key] = doc[key].slice(0, most); });
    const open = indexedDB.open(name);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      const tx = conn.transaction('app', 'readwrite', { durability: 'strict' });
      tx.objectStore('app').put(doc, 'db');
      tx.oncomplete = () => { conn.close(); resolve(JSON.stringify(doc).length); };
      tx.onerror = () => reject(tx.error);
    };
  }), [largeDocument.toString(), cloneSeed(), DB_NAME, limit]);
  await page.reload();
  await waitForStart(page);
  return size;
}
