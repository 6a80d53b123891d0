// Start-up time of the web application (navigation to the dashboard drawn) with the sample data and
// with a large document, and the time of one save at that size next to a bare IndexedDB put of the
// same object in the same page. Goal: a save within 1.3x of the bare put.
import { launch, newProfile, removeProfile } from '../tests/web/lib/chromium.mjs';
import { WEBAPP, exposeInternals, keepSession, waitForStart } from '../tests/web/lib/app.mjs';
import { startStaticServer } from '../tests/web/lib/server.mjs';

const STARTS = 5;
const SAVES = 7;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

// Records, in the page, the moment the shell shows with its navigation drawn.
function watchFirstDrawing() {
  const drawn = () => {
    const shell = document.getElementById('appShell');
    return shell && !shell.classList.contains('hidden') && document.querySelectorAll('#nav .navbtn').length === 14;
  };
  new MutationObserver((changes, observer) => {
    if (drawn()) {
      window.drawnAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true });
}

// The large document, made in the page: 1,000 units, tenants without pictures and leases,
// 24,000 payments and utility bills, 5,000 visitors and 2,000 expenses.
function largeDocument() {
  const doc = window.__tovra.cloneSeed();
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

async function startupTimes(page) {
  const times = [];
  for (let i = 0; i < STARTS; i++) {
    await page.reload();
    await waitForStart(page);
    await page.waitForFunction(() => window.drawnAt !== undefined);
    times.push(await page.evaluate(() => window.drawnAt));
  }
  return times;
}

// Alternates the application's save with a bare put of the same object, both waiting for the disk.
function saveTimes(rounds) {
  const bare = (durability) => new Promise((resolve, reject) => {
    const open = indexedDB.open('tovra_house_rent_local_db_v1', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      const started = performance.now();
      const tx = conn.transaction('app', 'readwrite', { durability });
      tx.objectStore('app').put(window.__tovra.db, 'db');
      tx.oncomplete = () => { const took = performance.now() - started; conn.close(); resolve(took); };
      tx.onerror = () => reject(tx.error);
    };
  });
  return (async () => {
    const result = { save: [], bare: [], relaxed: [] };
    for (let i = 0; i < rounds; i++) {
      const started = performance.now();
      await window.__tovra.save();
      result.save.push(performance.now() - started);
      result.bare.push(await bare('strict'));
      result.relaxed.push(await bare('relaxed'));
    }
    return result;
  })();
}

const server = await startStaticServer(WEBAPP);
const profile = await newProfile();
try {
  const context = await launch(profile, { serviceWorkers: 'block' });
  await exposeInternals(context);
  await keepSession(context);
  await context.addInitScript(watchFirstDrawing);
  const page = await context.newPage();
  await page.goto(server.url + 'index.html');
  await waitForStart(page);

  const seedStart = median(await startupTimes(page));

  const size = await page.evaluate(async (make) => {
    window.__tovra.db = new Function(`return (${make})();`)();
    await window.__tovra.save();
    return JSON.stringify(window.__tovra.db).length;
  }, largeDocument.toString());
  const largeStart = median(await startupTimes(page));

  const saves = await page.evaluate(saveTimes, SAVES);
  const save = median(saves.save);
  const bare = median(saves.bare);
  const relaxed = median(saves.relaxed);
  await context.close();

  console.log(`start-up, sample data:             ${ms(seedStart)}`);
  console.log(`start-up, large document:          ${ms(largeStart)}  (${(size / 1e6).toFixed(1)} MB as JSON; ${(largeStart / seedStart).toFixed(2)}x the sample)`);
  console.log(`save of the large document:        ${ms(save)}`);
  console.log(`bare put, strict durability:       ${ms(bare)}  (the limit)`);
  console.log(`bare put, relaxed durability:      ${ms(relaxed)}  (for comparison)`);
  console.log(`save / bare put: ${(save / bare).toFixed(2)}x  (goal 1.3x or less: ${save / bare <= 1.3 ? 'met' : 'NOT met'})`);
} finally {
  await server.close();
  await removeProfile(profile);
}
