(function () {
  'use strict';

  /* ---------- Constants and state ---------- */

  const CONFIG = window.TOVRA_CONFIG || {};
  const DBNAME = 'tovra_house_rent_local_db_v1';
  const STORE = 'app';
  const DOCKEY = 'db';
  const FALLBACKKEY = DBNAME + '_fallback';
  const AUTHKEY = 'tovra_house_rent_auth_v1';
  const DEVKEY = 'tovra_house_rent_device_v1';
  const LANGKEY = 'tovra_house_rent_lang_v1';
  const THEMEKEY = 'tovra_house_rent_theme_v1';
  // Windows of one profile tell each other about saves on this channel.
  const SYNCCHANNEL = 'tovra_house_rent_sync_v1';

  let lang = 'bn';
  let view = 'dashboard';
  let db = null;
  let draftImages = {};

  const $ = (selector) => document.querySelector(selector);
  const $$ = (selector) => Array.from(document.querySelectorAll(selector));

  // localStorage can be switched off or full; a failed read or write must not stop the page.
  function readKey(key) {
    try { return localStorage.getItem(key); } catch (e) { return null; }
  }
  function writeKey(key, value) {
    try { localStorage.setItem(key, value); return true; } catch (e) { return false; }
  }
  function removeKey(key) {
    try { localStorage.removeItem(key); } catch (e) { /* nothing stored to remove */ }
  }

  // Base-36 digits of a random fraction; a short fraction such as 0.5 gives fewer digits, so pad.
  function randomDigits(count) {
    return Math.random().toString(36).slice(2, 2 + count).toUpperCase().padEnd(count, '0');
  }

  /* ---------- Storage: records, seed, load and save ---------- */

  const PLACE = {
    building: 'শাপলা ভিলা',
    town: 'নমুনাপুর'
  };

  const SEED = {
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

  function cloneSeed() {
    return JSON.parse(JSON.stringify(SEED));
  }

  function uid(prefix) {
    return prefix + '-' + Date.now().toString(36).toUpperCase() + randomDigits(3);
  }

  function today() {
    return new Date().toISOString().slice(0, 10);
  }

  function monthKey() {
    return today().slice(0, 7);
  }

  // A stored or restored document may lack a collection; read it as empty rather than fail.
  function records(name) {
    return db && Array.isArray(db[name]) ? db[name] : [];
  }

  function tenantById(id) {
    return records('tenants').find((tenant) => tenant.id === id);
  }

  function leaseByTenant(id) {
    return records('leases').find((lease) => lease.tenantId === id && lease.status === 'active');
  }

  // One connection for the page's lifetime; a failed open is forgotten so the next call retries.
  let connection = null;
  function openDB() {
    if (!connection) {
      connection = new Promise((resolve, reject) => {
        const request = indexedDB.open(DBNAME, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(STORE);
        request.onsuccess = () => {
          const opened = request.result;
          opened.onclose = () => { connection = null; };
          opened.onversionchange = () => { opened.close(); connection = null; };
          resolve(opened);
        };
        request.onerror = () => reject(request.error);
      });
      connection.catch(() => { connection = null; });
    }
    return connection;
  }

  function readStored() {
    return openDB().then((conn) => new Promise((resolve, reject) => {
      const request = conn.transaction(STORE, 'readonly').objectStore(STORE).get(DOCKEY);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    }));
  }

  function readFallback() {
    try {
      const doc = JSON.parse(readKey(FALLBACKKEY));
      return doc && typeof doc === 'object' ? doc : undefined;
    } catch (e) {
      return undefined;
    }
  }

  async function loadDB() {
    try {
      const stored = await readStored();
      // Saves that missed IndexedDB left the only copy in the fallback; it beats seeding over it.
      return stored === undefined ? readFallback() : stored;
    } catch (e) {
      return readFallback();
    }
  }

  // Strict durability: the save is reported done only once the document is on disk.
  function writeStored(doc) {
    return openDB().then((conn) => new Promise((resolve, reject) => {
      const tx = conn.transaction(STORE, 'readwrite', { durability: 'strict' });
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
      tx.objectStore(STORE).put(doc, DOCKEY);
    }));
  }

  let saveCount = 0;
  let settledSave = 0;

  async function save() {
    const number = ++saveCount;
    let stored = true;
    try {
      await writeStored(db);
    } catch (e) {
      stored = writeKey(FALLBACKKEY, JSON.stringify(db));
    }
    // Saves may settle out of order; only the newest settled one decides the warning.
    if (number > settledSave) {
      settledSave = number;
      showSaveWarning(!stored);
    }
    if (stored) announceSave();
  }

  let saveFailed = false;
  function saveWarningText() {
    return tr('এই পরিবর্তন এই ডিভাইসে সংরক্ষণ করা যায়নি। তথ্য হারানো এড়াতে এখনই ব্যাকআপ ডাউনলোড করুন।',
      'This change could not be saved on this device. Download a backup now so that nothing is lost.');
  }
  function showSaveWarning(failed) {
    saveFailed = failed;
    let box = $('#saveWarning');
    if (!box && !failed) return;
    if (!box) {
      box = document.createElement('div');
      box.id = 'saveWarning';
      box.setAttribute('role', 'alert');
      document.body.prepend(box);
    }
    box.className = failed ? 'notice saveWarning' : 'notice saveWarning hidden';
    box.textContent = failed ? saveWarningText() : '';
  }

  /* ---------- Other windows of the same profile ---------- */

  // Each window holds a whole copy of the document; after another window saves, take the stored one,
  // so this window's next save does not write back a stale copy over the other's change.
  let syncChannel = null;
  function announceSave() {
    if (syncChannel) syncChannel.postMessage('saved');
  }
  function listenToOtherWindows() {
    if (typeof BroadcastChannel !== 'function') return;
    syncChannel = new BroadcastChannel(SYNCCHANNEL);
    syncChannel.onmessage = async () => {
      const stored = await loadDB();
      if (!stored) return;
      db = stored;
      renderNav();
      render();
    };
  }

  /* ---------- Text helpers ---------- */

  function tr(bn, en) {
    return lang === 'bn' ? bn : en;
  }

  const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
  function esc(value) {
    if (value === undefined || value === null) return '';
    return String(value).replace(/[&<>"']/g, (ch) => ESCAPES[ch]);
  }

  function money(amount) {
    const number = amount === undefined || amount === null || amount === '' ? 0 : Number(amount);
    return '৳ ' + number.toLocaleString(lang === 'bn' ? 'bn-BD' : 'en-US');
  }

  const STATUS = {
    occupied: ['ভাড়াকৃত', 'Occupied', 'busy'],
    available: ['খালি', 'Available', 'ok'],
    maintenance: ['মেরামত', 'Maintenance', 'warn'],
    active: ['সক্রিয়', 'Active', 'ok'],
    ended: ['শেষ', 'Ended', 'busy'],
    open: ['চলমান', 'Open', 'warn'],
    done: ['সম্পন্ন', 'Done', 'ok']
  };
  // Own members only, so that a code such as "constructor" is just an unknown code.
  function statusEntry(code) {
    return Object.prototype.hasOwnProperty.call(STATUS, code) ? STATUS[code] : null;
  }

  function statusLabel(code) {
    const entry = statusEntry(code);
    return entry ? tr(entry[0], entry[1]) : String(code);
  }

  /* ---------- Page builders ---------- */

  function head(title, sub, actions) {
    return `<div class="pagehead"><div><h2>${title}</h2><p>${sub === undefined ? '' : sub}</p></div><div>${actions || ''}</div></div>`;
  }

  function table(headers, rows) {
    const body = rows.join('') ||
      `<tr><td class="empty" colspan="${headers.length}">${tr('কোন তথ্য নেই', 'No data')}</td></tr>`;
    return `<div class="tablewrap"><table><thead><tr>${headers.map((h) => `<th>${h}</th>`).join('')}</tr></thead><tbody>${body}</tbody></table></div>`;
  }

  function badge(code) {
    const entry = statusEntry(code);
    return `<span class="badge ${entry ? entry[2] : 'busy'}">${esc(statusLabel(code))}</span>`;
  }

  function addBtn(kind, label) {
    return `<button class="primary" data-add="${kind}">＋ ${label}</button>`;
  }

  function delBtn(collection, id) {
    return `<button class="danger mini" data-deltype="${collection}" data-delid="${esc(id)}">${tr('মুছুন', 'Delete')}</button>`;
  }

  function field(id, label, value, type, extra) {
    return `<div class="field"><label for="${id}">${label}</label><input id="${id}" type="${type || 'text'}" value="${esc(value)}" ${extra || ''}></div>`;
  }

  function modal(title, body, foot) {
    $('#modalRoot').innerHTML = '<div class="modalOverlay"><div class="modal">' +
      `<div class="modalHead"><h3>${title}</h3><button id="xModal" class="ghost mini">✕</button></div>` +
      `<div class="modalBody">${body}</div>` +
      (foot ? `<div class="modalFoot">${foot}</div>` : '') +
      '</div></div>';
    $('#xModal').onclick = closeModal;
  }

  function closeModal() {
    $('#modalRoot').innerHTML = '';
    draftImages = {};
  }

  /* ---------- Navigation and rendering ---------- */

  const navItems = [
    { key: 'dashboard', icon: '▦', bn: 'ড্যাশবোর্ড', en: 'Dashboard' },
    { key: 'units', icon: '🏠', bn: 'বাড়ি/ফ্ল্যাট/ইউনিট', en: 'Properties & Units' },
    { key: 'tenants', icon: '👤', bn: 'ভাড়াটিয়া ও পরিচয়পত্র', en: 'Tenants & ID' },
    { key: 'leases', icon: '📝', bn: 'ভাড়ার চুক্তি', en: 'Rental Agreements' },
    { key: 'payments', icon: '৳', bn: 'ভাড়া আদায় ও রসিদ', en: 'Rent & Receipts' },
    { key: 'utilities', icon: '💡', bn: 'ইউটিলিটি বিল', en: 'Utility Bills' },
    { key: 'vehicles', icon: '🚗', bn: 'গাড়ি/পার্কিং', en: 'Vehicles & Parking' },
    { key: 'maintenance', icon: '🔧', bn: 'মেরামত/রক্ষণাবেক্ষণ', en: 'Maintenance' },
    { key: 'visitors', icon: '🛡', bn: 'ভিজিটর/নিরাপত্তা', en: 'Visitors & Security' },
    { key: 'expenses', icon: '▾', bn: 'খরচ', en: 'Expenses' },
    { key: 'notices', icon: '📢', bn: 'নোটিশ', en: 'Notices' },
    { key: 'reports', icon: '▥', bn: 'রিপোর্ট', en: 'Reports' },
    { key: 'backup', icon: '⟳', bn: 'ব্যাকআপ', en: 'Backup' },
    { key: 'settings', icon: '⚙', bn: 'সেটিংস', en: 'Settings' }
  ];

  // The view function of each navigation key; an area's section adds its view here.
  const views = {};

  // The form of each `data-add` kind; an area's section adds its form here.
  const forms = {};

  function navCounters() {
    return {
      tenants: records('tenants').length,
      maintenance: records('maintenance').filter((job) => job.status !== 'done').length
    };
  }

  function renderNav() {
    const counters = navCounters();
    $('#nav').innerHTML = navItems.map((item) => {
      const count = counters[item.key] || 0;
      return `<button class="navbtn${item.key === view ? ' active' : ''}" data-view="${item.key}">` +
        `<span>${item.icon}</span><b>${tr(item.bn, item.en)}</b>${count > 0 ? `<em>${count}</em>` : ''}</button>`;
    }).join('');
    $$('[data-view]').forEach((button) => {
      button.onclick = () => {
        view = button.dataset.view;
        renderNav();
        render();
        $('#sidebar').classList.remove('show');
      };
    });
  }

  function render() {
    const draw = views[view] || views.dashboard;
    $('#main').innerHTML = draw ? draw() : '';
    bindCommon();
  }

  function openForm(kind) {
    const form = Object.prototype.hasOwnProperty.call(forms, kind) ? forms[kind] : null;
    if (form) form();
  }

  // The detail, viewer and backup functions named below come with their areas' sections; only
  // their views put the matching attributes and elements on the page.
  function bindCommon() {
    const onClick = (attribute, action) => {
      $$(`[${attribute}]`).forEach((el) => { el.onclick = () => action(el.getAttribute(attribute), el); });
    };
    onClick('data-add', (kind) => openForm(kind));
    onClick('data-image', (src) => showImage(src));
    onClick('data-viewtenant', (id) => tenantDetail(id));
    onClick('data-edittenant', (id) => formTenant(id));
    onClick('data-editunit', (id) => formUnit(id));
    onClick('data-viewlease', (id) => leaseDetail(id));
    onClick('data-receipt', (id) => receipt(id));
    onClick('data-maint', (id) => toggleMaintenance(id));
    onClick('data-deltype', (collection, el) => deleteRecord(collection, el.getAttribute('data-delid')));
    const backupButton = $('#downloadBackup');
    if (backupButton) backupButton.onclick = () => downloadBackup();
    const restoreInput = $('#restoreFile');
    if (restoreInput) restoreInput.onchange = (event) => restoreBackup(event);
    const settingsButton = $('#saveSettings');
    if (settingsButton) settingsButton.onclick = () => saveSettings();
  }

  function deleteRecord(collection, id) {
    if (!confirm(tr('এই তথ্য মুছবেন?', 'Delete this record?'))) return;
    const list = Object.prototype.hasOwnProperty.call(db, collection) ? db[collection] : null;
    if (!Array.isArray(list)) return;
    const at = list.findIndex((record) => record && record.id === id);
    if (at >= 0) list.splice(at, 1);
    save();
    render();
    renderNav();
  }

  function toggleMaintenance(id) {
    const job = records('maintenance').find((record) => record.id === id);
    if (!job) return;
    job.status = job.status === 'done' ? 'open' : 'done';
    save();
    render();
    renderNav();
  }

  /* ---------- Language, theme, clock and menu ---------- */

  const LANGTEXTS = [
    ['navTitle', 'মেইন মেনু', 'MAIN MENU'],
    ['logoutBtn', 'লগআউট', 'Logout'],
    ['authTitle', 'অ্যাকাউন্টে লগইন', 'Account Login'],
    ['authSub', 'নতুন ব্যবহারকারী রেজিস্টার করুন অথবা নিজের অ্যাকাউন্ট দিয়ে লগইন করুন', 'Register as a new user or login with your account'],
    ['heroTitle', 'বাড়ি ভাড়া ম্যানেজমেন্ট ডেস্কটপ অ্যাপ', 'House Rent Management Desktop App'],
    ['heroText', 'ভাড়াটিয়ার ছবি, পরিচয়পত্রের ফটোকপি, ফ্ল্যাট/ইউনিট, চুক্তি, মাসিক ভাড়া, ইউটিলিটি, বকেয়া, রসিদ ও হিসাব এক জায়গায়।', 'Tenant photo, ID copies, flats/units, agreements, monthly rent, utilities, dues, receipts and accounts in one place.'],
    ['privacyText', 'সার্ভারে শুধু রেজিস্টার/লগইন ও অ্যাকাউন্ট কন্ট্রোল তথ্য থাকে। ভাড়াটিয়ার ছবি, পরিচয়পত্র, চুক্তি, ভাড়া ও অন্যান্য ব্যবসায়িক তথ্য এই ডিভাইসেই থাকে।', 'Only registration/login and account control data stay on the server. Tenant photos, IDs, agreements, rent and business data stay on this device.'],
    ['showLogin', 'লগইন', 'Login'],
    ['showRegister', 'রেজিস্টার', 'Register'],
    ['loginPhoneLabel', 'মোবাইল নম্বর', 'Phone number'],
    ['loginPassLabel', 'পাসওয়ার্ড', 'Password'],
    ['loginBtn', 'লগইন করুন', 'Login'],
    ['regNameLabel', 'নাম', 'Name'],
    ['regPhoneLabel', 'মোবাইল নম্বর', 'Phone number'],
    ['regPassLabel', 'পাসওয়ার্ড', 'Password'],
    ['regConfirmLabel', 'পাসওয়ার্ড নিশ্চিত করুন', 'Confirm password'],
    ['regBtn', 'রেজিস্টার করুন', 'Register'],
    ['authNotice', 'যেকোন নতুন ব্যবহারকারী রেজিস্টার করে লগইন করতে পারবেন।', 'Any new user can register and login.'],
    ['desktopInstallerTop', '⬇ ডেস্কটপ উইন্ডোজ ইনস্টলার ফাইল', '⬇ Desktop Windows Installer File'],
    ['desktopDownloadLogin', '⬇ উইন্ডোজ ডেস্কটপ অ্যাপ', '⬇ Windows Desktop App']
  ];

  function setLang(code) {
    lang = code;
    writeKey(LANGKEY, code);
    $$('[data-lang]').forEach((el) => el.classList.toggle('active', el.dataset.lang === code));
    LANGTEXTS.forEach(([id, bn, en]) => {
      const el = document.getElementById(id);
      if (el) el.textContent = tr(bn, en);
    });
    if (saveFailed) showSaveWarning(true);
    if (db) {
      renderNav();
      render();
    }
  }

  function applyTheme() {
    document.body.classList.toggle('light', readKey(THEMEKEY) === 'light');
  }

  function toggleTheme() {
    const light = document.body.classList.toggle('light');
    writeKey(THEMEKEY, light ? 'light' : 'dark');
  }

  function startClock() {
    setInterval(() => {
      const clock = $('#clock');
      if (clock) {
        clock.textContent = new Date().toLocaleString(lang === 'bn' ? 'bn-BD' : 'en-GB', { dateStyle: 'medium', timeStyle: 'short' });
      }
    }, 1000);
  }

  function bindFrameButtons() {
    $('#showLogin').onclick = () => showAuth('login');
    $('#showRegister').onclick = () => showAuth('register');
    $('#logoutBtn').onclick = leave;
    $('#menuBtn').onclick = () => $('#sidebar').classList.toggle('show');
    $$('[data-lang]').forEach((el) => { el.onclick = () => setLang(el.dataset.lang); });
    $('#themeBtn').onclick = toggleTheme;
  }

  /* ---------- Properties and units ---------- */

  /* ---------- Image capture and viewer ---------- */

  /* ---------- Tenants and identity documents ---------- */

  /* ---------- Lease agreements ---------- */

  /* ---------- Rent collection, utility bills and receipts ---------- */

  /* ---------- Dashboard and reports ---------- */

  /* ---------- Parking, maintenance and visitors ---------- */

  /* ---------- Expenses and notices ---------- */

  /* ---------- Backup, restore and settings ---------- */

  /* ---------- Account access ---------- */

  // Marks "no usable answer" apart from anything a server could send.
  const OFFLINE = Object.freeze({ ok: false, offline: true });

  async function remoteAuth(action, payload) {
    try {
      const response = await fetch(CONFIG.apiUrl, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(Object.assign({ action }, payload))
      });
      if (!response.ok) return OFFLINE;
      const answer = await response.json();
      // A JSON body that is not an object (null, a number, a text) is no usable answer either.
      return answer && typeof answer === 'object' ? answer : OFFLINE;
    } catch (e) {
      return OFFLINE;
    }
  }

  function deviceId() {
    let id = readKey(DEVKEY);
    if (!id) {
      id = 'DEV-' + randomDigits(8);
      writeKey(DEVKEY, id);
    }
    return id;
  }

  function setNotice(text) {
    $('#authNotice').textContent = text;
  }

  function refusalText(result, offlineText, defaultText) {
    if (result === OFFLINE) return offlineText;
    const message = result.message;
    return message !== undefined && message !== null && String(message) !== '' ? String(message) : defaultText;
  }

  function enter(user, offline) {
    writeKey(AUTHKEY, JSON.stringify({ user, deviceId: deviceId(), offline: offline === true, last: new Date().toISOString() }));
    $('#loginPage').classList.add('hidden');
    $('#appShell').classList.remove('hidden');
    renderNav();
    render();
  }

  function leave() {
    removeKey(AUTHKEY);
    $('#appShell').classList.add('hidden');
    $('#loginPage').classList.remove('hidden');
    showAuth('login');
  }

  function showAuth(mode) {
    $('#loginForm').classList.toggle('hidden', mode !== 'login');
    $('#registerForm').classList.toggle('hidden', mode !== 'register');
    $('#showLogin').className = mode === 'login' ? 'primary' : 'ghost';
    $('#showRegister').className = mode === 'register' ? 'primary' : 'ghost';
  }

  async function login(event) {
    event.preventDefault();
    const phone = $('#loginPhone').value.trim();
    const password = $('#loginPass').value;
    if (!phone || !password) return;
    setNotice(tr('অ্যাকাউন্ট যাচাই হচ্ছে...', 'Checking account...'));
    const result = await remoteAuth('login', { phone, password, device_id: deviceId() });
    if (result.ok) {
      enter(result.user, false);
      return;
    }
    setNotice(refusalText(result,
      tr('লগইনের জন্য ইন্টারনেট সংযোগ প্রয়োজন। একবার লগইন হলে এই ডিভাইসে সেশন থাকবে।', 'Internet is required to login. After login, the session remains on this device.'),
      tr('লগইন হয়নি', 'Login failed')));
  }

  async function register(event) {
    event.preventDefault();
    const name = $('#regName').value.trim();
    const phone = $('#regPhone').value.trim();
    const password = $('#regPass').value;
    const confirmation = $('#regConfirm').value;
    if (!name || !phone || !password) return;
    if (password !== confirmation) {
      setNotice(tr('দুইটি পাসওয়ার্ড এক নয়।', 'Passwords do not match.'));
      return;
    }
    setNotice(tr('রেজিস্টার করা হচ্ছে...', 'Registering...'));
    const result = await remoteAuth('register', { name, phone, password, device_id: deviceId() });
    if (result.ok) {
      $('#loginPhone').value = phone;
      $('#loginPass').value = '';
      showAuth('login');
      setNotice(tr('রেজিস্টার হয়েছে। এখন আপনার পাসওয়ার্ড দিয়ে লগইন করুন।', 'Registration complete. Now login with your password.'));
      return;
    }
    setNotice(refusalText(result,
      tr('রেজিস্টারের জন্য ইন্টারনেট সংযোগ প্রয়োজন।', 'Internet is required to register.'),
      tr('রেজিস্টার হয়নি', 'Registration failed')));
  }

  function reenter() {
    let record = null;
    try { record = JSON.parse(readKey(AUTHKEY)); } catch (e) { return; }
    if (record && record.user) enter(record.user, true);
  }

  function prepareInstallButton() {
    const button = $('#pwaInstallBtn');
    let offer = null;
    window.addEventListener('beforeinstallprompt', (event) => {
      event.preventDefault();
      offer = event;
      button.classList.remove('hidden');
    });
    // The offer is dropped before prompting: the browser allows one prompt per offer.
    button.onclick = async () => {
      if (!offer) return;
      const kept = offer;
      offer = null;
      try {
        await kept.prompt();
        await kept.userChoice;
      } catch (e) { /* the browser refused to prompt; nothing to undo */ }
    };
  }

  function pointDownloadLinks() {
    if (!CONFIG.desktopDownload) return;
    $('#desktopDownloadLogin').href = CONFIG.desktopDownload;
    $('#desktopInstallerTop').href = CONFIG.desktopDownload;
  }

  /* ---------- Start-up ---------- */

  function registerWorker() {
    if (!('serviceWorker' in navigator)) return;
    const start = () => navigator.serviceWorker.register('sw.js').catch(() => { /* file pages get no worker */ });
    if (document.readyState === 'complete') start();
    else window.addEventListener('load', start);
  }

  async function init() {
    db = (await loadDB()) || cloneSeed();
    await save();
    setLang(readKey(LANGKEY) || 'bn');
    prepareInstallButton();
    pointDownloadLinks();
    $('#siteFoot').textContent = 'TovraSoft • ' + String(CONFIG.siteUrl || '').replace(/^https?:\/\//, '');
    bindFrameButtons();
    applyTheme();
    $('#loginForm').onsubmit = login;
    $('#registerForm').onsubmit = register;
    startClock();
    registerWorker();
    listenToOtherWindows();
    reenter();
  }

  init();
})();
