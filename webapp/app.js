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

  // A document restored without one of the collections gets it back with its first new record.
  function addRecord(name, record) {
    if (!Array.isArray(db[name])) db[name] = [];
    db[name].push(record);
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

  // Making a number format costs ten times more than using one; a long list shows thousands of amounts.
  const numberFormats = {};
  function money(amount) {
    // Missing, empty and not-a-number amounts (a sum with a missing term) all show as 0.
    const number = Number(amount) || 0;
    const locale = lang === 'bn' ? 'bn-BD' : 'en-US';
    if (!numberFormats[locale]) numberFormats[locale] = new Intl.NumberFormat(locale);
    return '৳ ' + numberFormats[locale].format(number);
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

  // `field` makes one-column inputs only; choice lists, multi-line texts and wider inputs use these.
  function formCell(id, label, control, width) {
    return `<div class="field${width ? ` ${width}` : ''}"><label for="${id}">${label}</label>${control}</div>`;
  }

  function choiceOption(value, text, chosen) {
    return `<option value="${esc(value)}"${chosen ? ' selected' : ''}>${esc(text)}</option>`;
  }

  function choiceCell(id, label, options, width) {
    return formCell(id, label, `<select id="${id}">${options}</select>`, width);
  }

  // Options are [value, text] pairs; the first one is chosen unless `chosenIndex` names another.
  function choiceList(id, label, options, chosenIndex, width) {
    const chosen = chosenIndex >= 0 ? chosenIndex : 0;
    return choiceCell(id, label, options.map(([value, text], i) => choiceOption(value, text, i === chosen)).join(''), width);
  }

  // The parser drops one line break right after <textarea>; the one written here keeps a text's own.
  function textArea(id, label, value, width) {
    return formCell(id, label, `<textarea id="${id}">\n${esc(value)}</textarea>`, width);
  }

  function notesCell(id, label) {
    return textArea(id, label, '', 'span3');
  }

  // Amount inputs store numbers; an empty input is 0.
  function amountIn(id) {
    return Number($(`#${id}`).value);
  }

  function textIn(id) {
    return $(`#${id}`).value;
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

  // A stored value counts as missing when it is absent or empty text.
  function storedOr(value, fallback) {
    return value === undefined || value === null || value === '' ? fallback : value;
  }

  const UNIT_STATUSES = [['available', 'খালি'], ['occupied', 'ভাড়াকৃত'], ['maintenance', 'মেরামত']];

  function unitCard(unit) {
    return '<div class="unit-card">' +
      `<div class="rowline"><div><h4>${esc(unit.unit)}</h4><small>${esc(unit.property)} • ${esc(unit.floor)}</small></div>${badge(unit.status)}</div>` +
      `<p>${esc(unit.type)}</p><p>${esc(unit.meters)}</p><p>${esc(unit.note)}</p>` +
      `<p class="price">${money(unit.rent)} + ${money(unit.service)} ${tr('সার্ভিস', 'service')}</p>` +
      `<div class="guest-actions"><button class="ghost mini" data-editunit="${esc(unit.id)}">${tr('এডিট', 'Edit')}</button>${delBtn('units', unit.id)}</div>` +
      '</div>';
  }

  function units() {
    return head(tr('বাড়ি/ফ্ল্যাট/ইউনিট', 'Properties & Units'),
      tr('ভবন, ফ্লোর, ফ্ল্যাট, মাসিক ভাড়া ও বর্তমান অবস্থা', 'Buildings, floors, units, rent and live status'),
      addBtn('unit', tr('নতুন ইউনিট', 'Add unit'))) +
      `<div class="unit-grid">${records('units').map(unitCard).join('')}</div>`;
  }

  function unitById(id) {
    return id ? records('units').find((unit) => unit.id === id) : undefined;
  }

  function formUnit(id) {
    const unit = unitById(id);
    const settingsName = db.settings ? db.settings.name : '';
    const body = '<div class="formgrid">' +
      field('uProperty', tr('বাড়ি/ভবনের নাম', 'Property'), unit ? storedOr(unit.property, settingsName) : settingsName) +
      field('uUnit', tr('ফ্ল্যাট/ইউনিট', 'Unit'), unit ? unit.unit : '') +
      field('uFloor', tr('তলা', 'Floor'), unit ? unit.floor : '') +
      field('uType', tr('ধরন', 'Type'), unit ? storedOr(unit.type, '২ বেডরুম') : '২ বেডরুম') +
      field('uRent', tr('মাসিক ভাড়া', 'Monthly rent'), unit ? storedOr(unit.rent, 0) : 0, 'number') +
      field('uService', tr('সার্ভিস চার্জ', 'Service charge'), unit ? storedOr(unit.service, 0) : 0, 'number') +
      choiceList('uStatus', tr('অবস্থা', 'Status'), UNIT_STATUSES,
        unit ? UNIT_STATUSES.findIndex(([code]) => code === unit.status) : 0) +
      field('uMeters', tr('মিটার/ইউটিলিটি নম্বর', 'Meter / utility no.'), unit ? unit.meters : '') +
      textArea('uNote', tr('নোট', 'Note'), unit ? unit.note : '', 'span2') +
      '</div>';
    modal(unit ? tr('ইউনিট এডিট', 'Edit Unit') : tr('নতুন ইউনিট', 'New Unit'), body,
      `<button class="ghost" id="cancelModal">${tr('বাতিল', 'Cancel')}</button>` +
      `<button class="primary" id="saveUnit">${tr('সংরক্ষণ', 'Save')}</button>`);
    $('#cancelModal').onclick = closeModal;
    $('#saveUnit').onclick = () => saveUnit(unit ? unit.id : '');
  }

  function saveUnit(id) {
    const code = $('#uUnit').value.trim();
    if (!code) {
      alert(tr('ইউনিট নম্বর দিন', 'Enter unit'));
      return;
    }
    // Looked up again: another window's save may have replaced the document while the form was open.
    const unit = unitById(id);
    const record = {
      id: unit ? unit.id : uid('U'),
      property: $('#uProperty').value,
      unit: code,
      floor: $('#uFloor').value,
      type: $('#uType').value,
      rent: amountIn('uRent'),
      service: amountIn('uService'),
      status: $('#uStatus').value,
      meters: $('#uMeters').value,
      note: $('#uNote').value
    };
    if (unit) Object.assign(unit, record);
    else addRecord('units', record);
    save();
    closeModal();
    render();
  }

  views.units = units;
  forms.unit = formUnit;

  /* ---------- Image capture and viewer ---------- */

  const PHOTO_PLACEHOLDER = 'assets/photo-placeholder.svg';
  const IMAGE_MAX_SIDE = 1000;
  const JPEG_QUALITY = 0.72;

  function uploadBox(key, title, current, capture) {
    const source = draftImages[key] || current || PHOTO_PLACEHOLDER;
    const input = (hint) => `<input type="file" accept="image/*"${hint ? ` capture="${esc(hint)}"` : ''} data-imgkey="${esc(key)}">`;
    return '<div class="photoBox">' +
      `<h4>${title}</h4>` +
      `<img id="prev_${esc(key)}" src="${esc(source)}" alt="">` +
      '<div class="uploadRow">' +
      `<label class="ghost mini uploadBtn">📷 ${tr('ক্যামেরা', 'Camera')}${input(capture || 'environment')}</label>` +
      `<label class="ghost mini uploadBtn">🖼 ${tr('ফাইল/গ্যালারি', 'File/Gallery')}${input('')}</label>` +
      `<button type="button" class="danger mini" data-clearimg="${esc(key)}">${tr('মুছুন', 'Clear')}</button>` +
      '</div></div>';
  }

  // The newest pick or clear of a key wins, whichever encoding finishes last; a result that
  // arrives after its form was closed goes to that form's own, discarded store.
  const imageTurns = new WeakMap();
  function takeImageTurn(store, key) {
    const turns = imageTurns.get(store) || {};
    imageTurns.set(store, turns);
    turns[key] = (turns[key] || 0) + 1;
    return turns[key];
  }

  function bindImageInputs() {
    $$('input[data-imgkey]').forEach((input) => {
      input.onchange = () => {
        const key = input.getAttribute('data-imgkey');
        const store = draftImages;
        const preview = document.getElementById('prev_' + key);
        const file = input.files[0];
        // Emptied so that choosing the same file again counts as a new pick.
        input.value = '';
        if (!file) return;
        const turn = takeImageTurn(store, key);
        fileToData(file, (data) => {
          if (imageTurns.get(store)[key] !== turn) return;
          store[key] = data;
          if (preview && preview.isConnected) preview.src = data;
        });
      };
    });
    $$('[data-clearimg]').forEach((button) => {
      button.onclick = () => {
        const key = button.getAttribute('data-clearimg');
        takeImageTurn(draftImages, key);
        draftImages[key] = '';
        const preview = document.getElementById('prev_' + key);
        if (preview) preview.src = PHOTO_PLACEHOLDER;
      };
    });
  }

  function scaledSize(width, height) {
    if (width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE) return [width, height];
    const k = Math.min(IMAGE_MAX_SIDE / width, IMAGE_MAX_SIDE / height);
    return [Math.round(width * k), Math.round(height * k)];
  }

  // Anything that cannot be read, decoded or drawn ends here without a word.
  function fileToData(file, cb) {
    if (!file) return;
    const reader = new FileReader();
    reader.onload = () => {
      const image = new Image();
      image.onload = () => {
        // A picture without a size of its own (some SVG files) would encode as an empty canvas.
        if (!image.naturalWidth || !image.naturalHeight) return;
        const [width, height] = scaledSize(image.naturalWidth, image.naturalHeight);
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        let data;
        try {
          canvas.getContext('2d').drawImage(image, 0, 0, width, height);
          data = canvas.toDataURL('image/jpeg', JPEG_QUALITY);
        } catch (e) {
          return;
        }
        // Where JPEG cannot be made the browser gives PNG or "data:,"; only a JPEG is kept.
        if (data.startsWith('data:image/jpeg')) cb(data);
      };
      image.src = reader.result;
    };
    reader.readAsDataURL(file);
  }

  function showImage(src) {
    modal(tr('ছবি', 'Image'), `<div style="text-align:center"><img class="imagePreview" src="${esc(src)}" alt=""></div>`, '');
  }

  /* ---------- Tenants and identity documents ---------- */

  const ID_FRONT_PLACEHOLDER = 'assets/id-front.svg';
  const ID_BACK_PLACEHOLDER = 'assets/id-back.svg';
  const ID_TYPES = ['জাতীয় পরিচয়পত্র (NID)', 'পাসপোর্ট', 'ড্রাইভিং লাইসেন্স', 'জন্ম নিবন্ধন', 'অন্যান্য পরিচয়পত্র'];

  // The six image slots of the form, in order: key, Bengali and English title, camera hint.
  const TENANT_IMAGES = [
    ['photo', 'ভাড়াটিয়ার ছবি', 'Tenant photo', 'user'],
    ['idFront', 'পরিচয়পত্র সামনে / প্রথম পৃষ্ঠা', 'ID front / first page', 'environment'],
    ['idBack', 'পরিচয়পত্র পেছনে / দ্বিতীয় পৃষ্ঠা', 'ID back / second page', 'environment'],
    ['extra1', 'অতিরিক্ত ডকুমেন্ট ১', 'Additional document 1', 'environment'],
    ['extra2', 'অতিরিক্ত ডকুমেন্ট ২', 'Additional document 2', 'environment'],
    ['signature', 'ভাড়াটিয়ার স্বাক্ষর (ঐচ্ছিক)', 'Tenant signature (optional)', 'environment']
  ];

  // The detail window's gallery: the documents only, captions in Bengali in both languages.
  const TENANT_DOCUMENTS = [
    ['idFront', 'পরিচয়পত্র সামনে'],
    ['idBack', 'পরিচয়পত্র পেছনে'],
    ['extra1', 'অতিরিক্ত ১'],
    ['extra2', 'অতিরিক্ত ২'],
    ['signature', 'স্বাক্ষর']
  ];

  function viewableImage(source, className) {
    return `<img${className ? ` class="${className}"` : ''} src="${esc(source)}" data-image="${esc(source)}" alt="">`;
  }

  function tenantCard(tenant) {
    const lease = leaseByTenant(tenant.id);
    return '<div class="tenant-card">' +
      viewableImage(tenant.photo || PHOTO_PLACEHOLDER, 'photo') +
      '<div>' +
      `<h4>${esc(tenant.name)}</h4>` +
      `<p>📞 ${esc(tenant.phone)}${tenant.altPhone ? ' • ' + esc(tenant.altPhone) : ''}</p>` +
      `<p>🪪 ${esc(tenant.idType)}: ${esc(tenant.idNo)}</p>` +
      `<p>🏠 ${lease ? esc(lease.unit) : tr('কোন সক্রিয় ইউনিট নেই', 'No active unit')}</p>` +
      '<div class="uploadPreview">' +
      viewableImage(tenant.idFront || ID_FRONT_PLACEHOLDER) + viewableImage(tenant.idBack || ID_BACK_PLACEHOLDER) +
      '</div>' +
      '<div class="guest-actions">' +
      `<button class="ghost mini" data-viewtenant="${esc(tenant.id)}">${tr('বিস্তারিত', 'Details')}</button>` +
      `<button class="primary mini" data-edittenant="${esc(tenant.id)}">✏ ${tr('এডিট', 'Edit')}</button>` +
      delBtn('tenants', tenant.id) +
      '</div></div></div>';
  }

  function tenants() {
    return head(tr('ভাড়াটিয়া ও পরিচয়পত্র', 'Tenants & Identity Documents'),
      tr('ভাড়াটিয়ার পূর্ণ তথ্য, ছবি, NID/পাসপোর্ট/অন্যান্য পরিচয়পত্রের ফটোকপি', 'Full tenant profile, photo and copies of NID/passport/other ID'),
      addBtn('tenant', tr('নতুন ভাড়াটিয়া', 'New tenant'))) +
      `<div class="tenant-grid">${records('tenants').map(tenantCard).join('')}</div>`;
  }

  function orDash(value) {
    return value === undefined || value === null || value === '' ? '—' : esc(value);
  }

  function tenantDetail(id) {
    const tenant = tenantById(id);
    if (!tenant) return;
    const lease = leaseByTenant(tenant.id);
    const photo = tenant.photo || PHOTO_PLACEHOLDER;
    const labelled = (label, value) => `<p><b>${label}</b>: ${value}</p>`;
    const identity = [
      `📞 <b>${esc(tenant.phone)}</b>${tenant.altPhone ? ' • ' + esc(tenant.altPhone) : ''}`,
      `✉ ${orDash(tenant.email)}`,
      `🪪 <b>${esc(tenant.idType)}</b>: ${esc(tenant.idNo)}`,
      `${tr('লিঙ্গ', 'Gender')}: ${orDash(tenant.gender)} • ${tr('জন্মতারিখ', 'DOB')}: ${orDash(tenant.dob)} • ${tr('রক্ত', 'Blood')}: ${orDash(tenant.blood)}`,
      `${tr('পেশা', 'Profession')}: ${orDash(tenant.profession)} • ${esc(tenant.organization)}`,
      `${tr('বর্তমান ইউনিট', 'Current unit')}: <b>${lease ? orDash(lease.unit) : '—'}</b>`
    ];
    const left = '<div class="panel">' +
      '<div class="identityBlock">' + viewableImage(photo, 'profileLarge') +
      `<div class="identityText">${identity.map((text) => `<p>${text}</p>`).join('')}</div></div>` +
      '<hr class="soft">' +
      labelled(tr('পিতা', 'Father'), orDash(tenant.father)) +
      labelled(tr('মাতা', 'Mother'), orDash(tenant.mother)) +
      labelled(tr('স্বামী/স্ত্রী', 'Spouse'), orDash(tenant.spouse)) +
      labelled(tr('পরিবার', 'Family'), orDash(tenant.familyMembers)) +
      labelled(tr('বর্তমান ঠিকানা', 'Present address'), orDash(tenant.presentAddress)) +
      labelled(tr('স্থায়ী ঠিকানা', 'Permanent address'), orDash(tenant.permanentAddress)) +
      labelled(tr('জরুরি যোগাযোগ', 'Emergency'),
        `${orDash(tenant.emergencyName)} • ${orDash(tenant.emergencyPhone)} • ${esc(tenant.emergencyRelation)}`) +
      labelled(tr('আগের বাড়িওয়ালা', 'Previous landlord'), orDash(tenant.previousLandlord)) +
      labelled(tr('নোট', 'Note'), orDash(tenant.note)) +
      '</div>';
    const gallery = TENANT_DOCUMENTS.filter(([key]) => tenant[key])
      .map(([key, caption]) => `<div>${viewableImage(tenant[key])}<small>${caption}</small></div>`).join('');
    const right = `<div class="panel"><h3>${tr('পরিচয়পত্র ও ডকুমেন্ট', 'ID & Documents')}</h3><div class="docGallery">${gallery}</div></div>`;
    modal(esc(tenant.name), `<div class="grid2">${left}${right}</div>`,
      `<button class="primary" id="editTenantFromDetail">✏ ${tr('এডিট', 'Edit')}</button>`);
    $('#editTenantFromDetail').onclick = () => formTenant(tenant.id);
    $$('[data-image]').forEach((el) => { el.onclick = () => showImage(el.getAttribute('data-image')); });
  }

  function idTypeIndex(stored) {
    if (typeof stored !== 'string') return 0;
    return stored.includes('জাতীয়') ? 0 : ID_TYPES.indexOf(stored);
  }

  function formTenant(id) {
    const tenant = id ? tenantById(id) : undefined;
    const value = (name) => (tenant ? tenant[name] : '');
    draftImages = {};
    TENANT_IMAGES.forEach(([key]) => { draftImages[key] = (tenant && tenant[key]) || ''; });
    const section = (bn, en) => `<div class="sectionTitle">${tr(bn, en)}</div>`;
    const body = '<div class="formgrid">' +
      section('ব্যক্তিগত ও যোগাযোগ তথ্য', 'Personal & Contact Information') +
      field('tName', tr('পূর্ণ নাম', 'Full name'), value('name')) +
      field('tPhone', tr('মোবাইল নম্বর', 'Phone'), value('phone')) +
      field('tAlt', tr('বিকল্প মোবাইল', 'Alternate phone'), value('altPhone')) +
      field('tEmail', tr('ই-মেইল', 'Email'), value('email'), 'email') +
      field('tGender', tr('লিঙ্গ', 'Gender'), value('gender')) +
      field('tDob', tr('জন্মতারিখ', 'Date of birth'), value('dob'), 'date') +
      field('tBlood', tr('রক্তের গ্রুপ', 'Blood group'), value('blood')) +
      field('tNationality', tr('জাতীয়তা', 'Nationality'), storedOr(value('nationality'), 'বাংলাদেশি')) +
      section('পরিবার ও পেশা', 'Family & Profession') +
      field('tFather', tr('পিতার নাম', 'Father'), value('father')) +
      field('tMother', tr('মাতার নাম', 'Mother'), value('mother')) +
      field('tSpouse', tr('স্বামী/স্ত্রীর নাম', 'Spouse'), value('spouse')) +
      field('tProfession', tr('পেশা', 'Profession'), value('profession')) +
      field('tOrg', tr('প্রতিষ্ঠান/কর্মস্থল', 'Organization'), value('organization')) +
      field('tOffice', tr('অফিস ঠিকানা', 'Office address'), value('officeAddress')) +
      textArea('tFamily', tr('পরিবারের সদস্যদের নাম/সম্পর্ক', 'Family members / relations'), value('familyMembers'), 'span3') +
      section('পরিচয়পত্র', 'Identity Document') +
      choiceList('tIdType', tr('পরিচয়পত্রের ধরন', 'ID type'), ID_TYPES.map((text) => [text, text]),
        tenant ? idTypeIndex(tenant.idType) : 0) +
      field('tIdNo', tr('পরিচয়পত্র নম্বর', 'ID number'), value('idNo')) +
      '<div></div>' +
      section('ঠিকানা ও জরুরি যোগাযোগ', 'Address & Emergency Contact') +
      textArea('tPresent', tr('বর্তমান ঠিকানা', 'Present address'), value('presentAddress'), 'span2') +
      textArea('tPermanent', tr('স্থায়ী ঠিকানা', 'Permanent address'), value('permanentAddress')) +
      field('tEmergencyName', tr('জরুরি ব্যক্তির নাম', 'Emergency contact'), value('emergencyName')) +
      field('tEmergencyPhone', tr('জরুরি মোবাইল', 'Emergency phone'), value('emergencyPhone')) +
      field('tEmergencyRelation', tr('সম্পর্ক', 'Relation'), value('emergencyRelation')) +
      field('tPrevious', tr('আগের বাড়িওয়ালা/যোগাযোগ', 'Previous landlord/contact'), value('previousLandlord')) +
      textArea('tNote', tr('নোট', 'Note'), value('note'), 'span2') +
      section('ছবি ও পরিচয়পত্রের ফটোকপি', 'Photos & ID Copies') +
      TENANT_IMAGES.map(([key, bn, en, capture]) => uploadBox(key, tr(bn, en), value(key), capture)).join('') +
      '</div>';
    modal(tenant ? tr('ভাড়াটিয়া এডিট', 'Edit Tenant') : tr('নতুন ভাড়াটিয়া', 'New Tenant'), body,
      `<button class="ghost" id="cancelModal">${tr('বাতিল', 'Cancel')}</button>` +
      `<button class="primary" id="saveTenant">${tenant ? tr('পরিবর্তন সংরক্ষণ', 'Save changes') : tr('ভাড়াটিয়া সংরক্ষণ', 'Save tenant')}</button>`);
    bindImageInputs();
    $('#cancelModal').onclick = closeModal;
    $('#saveTenant').onclick = () => saveTenant(tenant ? tenant.id : '');
  }

  function saveTenant(id) {
    const name = $('#tName').value.trim();
    const phone = $('#tPhone').value.trim();
    if (!name || !phone) {
      alert(tr('নাম ও মোবাইল দিন', 'Enter name and phone'));
      return;
    }
    // Looked up again: another window's save may have replaced the document while the form was open.
    const tenant = id ? tenantById(id) : undefined;
    const text = (elementId) => $('#' + elementId).value;
    const record = {
      id: tenant ? tenant.id : uid('T'),
      name,
      phone,
      altPhone: text('tAlt'),
      email: text('tEmail'),
      gender: text('tGender'),
      dob: text('tDob'),
      blood: text('tBlood'),
      nationality: text('tNationality'),
      idType: text('tIdType'),
      idNo: text('tIdNo'),
      father: text('tFather'),
      mother: text('tMother'),
      spouse: text('tSpouse'),
      profession: text('tProfession'),
      organization: text('tOrg'),
      officeAddress: text('tOffice'),
      presentAddress: text('tPresent'),
      permanentAddress: text('tPermanent'),
      emergencyName: text('tEmergencyName'),
      emergencyPhone: text('tEmergencyPhone'),
      emergencyRelation: text('tEmergencyRelation'),
      familyMembers: text('tFamily'),
      previousLandlord: text('tPrevious')
    };
    TENANT_IMAGES.forEach(([key]) => { record[key] = draftImages[key] || ''; });
    record.note = text('tNote');
    if (tenant) Object.assign(tenant, record);
    else addRecord('tenants', record);
    save();
    closeModal();
    render();
    renderNav();
  }

  views.tenants = tenants;
  forms.tenant = formTenant;

  /* ---------- Lease agreements ---------- */

  function cancelAndSave(saveId, saveLabel) {
    return `<button class="ghost" id="cancelModal">${tr('বাতিল', 'Cancel')}</button>` +
      `<button class="primary" id="${saveId}">${saveLabel}</button>`;
  }

  // Codes need not be unique: the first unit with the code stands for it.
  function unitByCode(code) {
    return records('units').find((unit) => unit.unit === code);
  }

  function leases() {
    const rows = records('leases').map((lease) => '<tr>' +
      `<td><b>${esc(lease.agreementNo)}</b></td>` +
      `<td>${esc(lease.tenant)}</td>` +
      `<td>${esc(lease.unit)}</td>` +
      `<td>${esc(lease.start)}</td>` +
      `<td>${esc(lease.end)}</td>` +
      `<td>${money(lease.monthlyRent)} + ${money(lease.serviceCharge)}</td>` +
      `<td>${money(lease.deposit)}</td>` +
      `<td>${badge(lease.status)}</td>` +
      `<td><button class="ghost mini" data-viewlease="${esc(lease.id)}">${tr('দেখুন', 'View')}</button> ${delBtn('leases', lease.id)}</td>` +
      '</tr>');
    return head(tr('ভাড়ার চুক্তি', 'Rental Agreements'),
      tr('চুক্তি নম্বর, মেয়াদ, জামানত, মাসিক ভাড়া ও সাক্ষী', 'Agreement number, term, deposit, monthly rent and witnesses'),
      addBtn('lease', tr('নতুন চুক্তি', 'New agreement'))) +
      table([tr('চুক্তি', 'Agreement'), tr('ভাড়াটিয়া', 'Tenant'), tr('ইউনিট', 'Unit'), tr('শুরু', 'Start'), tr('শেষ', 'End'),
        tr('মাসিক', 'Monthly'), tr('জামানত', 'Deposit'), tr('অবস্থা', 'Status'), tr('কার্যক্রম', 'Action')], rows);
  }
  views.leases = leases;

  // The year is the local one, while the proposed start date follows the UTC calendar.
  function proposedAgreementNo() {
    return `AGR-${new Date().getFullYear()}-${String(records('leases').length + 1).padStart(3, '0')}`;
  }

  function fillLeaseAmounts() {
    const code = textIn('lUnit');
    const unit = code === '' ? null : unitByCode(code);
    if (!unit) return;
    $('#lRent').value = unit.rent;
    $('#lService').value = unit.service;
  }

  function formLease() {
    const tenants = records('tenants').map((tenant) => choiceOption(tenant.id, `${tenant.name} • ${tenant.phone}`)).join('');
    const units = records('units').filter((unit) => unit.status !== 'maintenance')
      .map((unit) => choiceOption(unit.unit, `${unit.unit} • ${unit.type} • ${money(unit.rent)}`)).join('');
    const rentDay = db.settings ? db.settings.rentDay : undefined;
    modal(tr('নতুন ভাড়ার চুক্তি', 'New Rental Agreement'),
      '<div class="formgrid">' +
      choiceCell('lTenant', tr('ভাড়াটিয়া', 'Tenant'), tenants, 'span2') +
      choiceCell('lUnit', tr('ইউনিট', 'Unit'), units) +
      field('lAgr', tr('চুক্তি নম্বর', 'Agreement no.'), proposedAgreementNo()) +
      field('lStart', tr('শুরুর তারিখ', 'Start date'), today(), 'date') +
      field('lEnd', tr('শেষ তারিখ', 'End date'), '', 'date') +
      field('lRent', tr('মাসিক ভাড়া', 'Monthly rent'), 0, 'number') +
      field('lService', tr('সার্ভিস চার্জ', 'Service charge'), 0, 'number') +
      field('lDeposit', tr('জামানত', 'Deposit'), 0, 'number') +
      field('lAdvance', tr('অগ্রিম', 'Advance'), 0, 'number') +
      field('lDue', tr('ভাড়া দেওয়ার দিন', 'Due day'), rentDay, 'number') +
      field('lIncrement', tr('ভাড়া বৃদ্ধির নিয়ম', 'Increment'), 'বার্ষিক ৫%') +
      field('lW1', tr('সাক্ষী ১', 'Witness 1'), '') +
      field('lW2', tr('সাক্ষী ২', 'Witness 2'), '') +
      notesCell('lNote', tr('নোট/শর্ত', 'Note / Terms')) +
      '</div>',
      cancelAndSave('saveLease', tr('সংরক্ষণ', 'Save')));
    fillLeaseAmounts();
    $('#lUnit').onchange = fillLeaseAmounts;
    $('#cancelModal').onclick = closeModal;
    $('#saveLease').onclick = saveLease;
  }
  forms.lease = formLease;

  function saveLease() {
    const tenant = tenantById(textIn('lTenant'));
    const code = textIn('lUnit');
    if (!tenant || code === '') return;
    const due = textIn('lDue');
    addRecord('leases', {
      id: uid('L'),
      agreementNo: textIn('lAgr'),
      tenantId: tenant.id,
      tenant: tenant.name,
      unit: code,
      start: textIn('lStart'),
      end: textIn('lEnd'),
      monthlyRent: amountIn('lRent'),
      serviceCharge: amountIn('lService'),
      deposit: amountIn('lDeposit'),
      advance: amountIn('lAdvance'),
      dueDay: due === '' ? 5 : Number(due),
      increment: textIn('lIncrement'),
      status: 'active',
      witness1: textIn('lW1'),
      witness2: textIn('lW2'),
      note: textIn('lNote')
    });
    const unit = unitByCode(code);
    if (unit) unit.status = 'occupied';
    save();
    closeModal();
    render();
    renderNav();
  }

  function leaseDetailLine(label, value) {
    return `<p><b>${label}</b>: ${value}</p>`;
  }

  function leaseDetail(id) {
    const lease = records('leases').find((record) => record.id === id);
    if (!lease) return;
    const witnesses = esc(lease.witness1) + (lease.witness2 ? ` • ${esc(lease.witness2)}` : '');
    modal(tr('চুক্তির বিস্তারিত', 'Agreement Details'),
      '<div class="grid2"><div class="panel">' +
      `<h3>${esc(lease.agreementNo)}</h3>` +
      leaseDetailLine(tr('ভাড়াটিয়া', 'Tenant'), esc(lease.tenant)) +
      leaseDetailLine(tr('ইউনিট', 'Unit'), esc(lease.unit)) +
      leaseDetailLine(tr('মেয়াদ', 'Term'), `${esc(lease.start)} → ${lease.end ? esc(lease.end) : '—'}`) +
      leaseDetailLine(tr('মাসিক ভাড়া', 'Monthly rent'), money(lease.monthlyRent)) +
      leaseDetailLine(tr('সার্ভিস', 'Service'), money(lease.serviceCharge)) +
      '</div><div class="panel">' +
      leaseDetailLine(tr('জামানত', 'Deposit'), money(lease.deposit)) +
      leaseDetailLine(tr('অগ্রিম', 'Advance'), money(lease.advance)) +
      leaseDetailLine(tr('বকেয়া দিন', 'Due day'), esc(lease.dueDay)) +
      leaseDetailLine(tr('ভাড়া বৃদ্ধির নিয়ম', 'Increment'), esc(lease.increment)) +
      leaseDetailLine(tr('সাক্ষী', 'Witnesses'), witnesses) +
      leaseDetailLine(tr('শর্ত/নোট', 'Terms / note'), lease.note ? esc(lease.note) : '—') +
      '</div></div>');
  }

  /* ---------- Rent collection, utility bills and receipts ---------- */

  // A term missing from a record makes the sum NaN, which `money` shows as 0.
  function paymentTotal(payment) {
    return Number(payment.rent) + Number(payment.service) + Number(payment.utility) + Number(payment.other) - Number(payment.discount);
  }

  function billTotal(bill) {
    return Number(bill.electric) + Number(bill.gas) + Number(bill.water) + Number(bill.service) + Number(bill.other);
  }

  // The rent form takes the service charge from the agreement, so the bill's own is left out here.
  function billUtility(bill) {
    return Number(bill.electric) + Number(bill.gas) + Number(bill.water) + Number(bill.other);
  }

  function offeredLeases() {
    return records('leases').filter((lease) => lease.status === 'active');
  }

  function pickedLease(id) {
    const chosen = textIn(id);
    return offeredLeases().find((lease) => lease.id === chosen);
  }

  function offeredLeaseOptions() {
    return offeredLeases().map((lease) => choiceOption(lease.id, `${lease.tenant} • ${lease.unit}`)).join('');
  }

  function copiedTenantCell(record) {
    return `<td>${esc(record.tenant)}<br><small>${esc(record.unit)}</small></td>`;
  }

  // Views list the newest first without touching the stored order.
  function listedNewestFirst(name) {
    return records(name).slice().reverse();
  }

  function payments() {
    const rows = listedNewestFirst('payments').map((payment) => '<tr>' +
      `<td><b>${esc(payment.id)}</b></td>` +
      `<td>${esc(payment.month)}</td>` +
      copiedTenantCell(payment) +
      `<td>${esc(payment.date)}</td>` +
      `<td>${money(paymentTotal(payment))}</td>` +
      `<td><b>${money(payment.paid)}</b></td>` +
      `<td>${esc(payment.method)}</td>` +
      `<td><button class="ghost mini" data-receipt="${esc(payment.id)}">🧾 ${tr('রসিদ', 'Receipt')}</button> ${delBtn('payments', payment.id)}</td>` +
      '</tr>');
    return head(tr('ভাড়া আদায় ও রসিদ', 'Rent Collection & Receipts'),
      tr('মাসিক ভাড়া, সার্ভিস, ইউটিলিটি, অন্যান্য চার্জ ও রসিদ', 'Monthly rent, service, utility, other charges and receipts'),
      addBtn('payment', tr('ভাড়া গ্রহণ', 'Receive rent'))) +
      table([tr('রসিদ', 'Receipt'), tr('মাস', 'Month'), tr('ভাড়াটিয়া', 'Tenant'), tr('তারিখ', 'Date'), tr('মোট বিল', 'Total bill'),
        tr('আদায়', 'Paid'), tr('পদ্ধতি', 'Method'), tr('কার্যক্রম', 'Action')], rows);
  }
  views.payments = payments;

  const PAYMENT_METHODS = ['নগদ', 'বিকাশ', 'নগদ মোবাইল', 'ব্যাংক', 'কার্ড'];

  function fillPayment() {
    const lease = pickedLease('pLease');
    if (!lease) return;
    $('#pRent').value = lease.monthlyRent;
    $('#pService').value = lease.serviceCharge;
    const month = textIn('pMonth');
    const bill = records('utilities').find((record) => record.tenantId === lease.tenantId && record.month === month);
    $('#pUtility').value = bill ? billUtility(bill) : 0;
    $('#pPaid').value = amountIn('pRent') + amountIn('pService') + amountIn('pUtility');
  }

  function formPayment() {
    modal(tr('ভাড়া গ্রহণ', 'Receive Rent'),
      '<div class="formgrid">' +
      choiceCell('pLease', tr('চুক্তি/ভাড়াটিয়া', 'Agreement / Tenant'), offeredLeaseOptions(), 'span2') +
      field('pMonth', tr('ভাড়ার মাস', 'Rent month'), monthKey(), 'month') +
      field('pDate', tr('পরিশোধের তারিখ', 'Payment date'), today(), 'date') +
      field('pRent', tr('ভাড়া', 'Rent'), 0, 'number') +
      field('pService', tr('সার্ভিস চার্জ', 'Service'), 0, 'number') +
      field('pUtility', tr('ইউটিলিটি', 'Utility'), 0, 'number') +
      field('pOther', tr('অন্যান্য চার্জ', 'Other'), 0, 'number') +
      field('pDiscount', tr('ছাড়', 'Discount'), 0, 'number') +
      field('pPaid', tr('আদায়', 'Paid'), 0, 'number') +
      choiceCell('pMethod', tr('পদ্ধতি', 'Method'), PAYMENT_METHODS.map((method) => choiceOption(method, method)).join('')) +
      formCell('pNote', tr('নোট', 'Note'), '<input id="pNote" type="text" value="">', 'span2') +
      '</div>',
      cancelAndSave('savePayment', tr('সংরক্ষণ ও রসিদ', 'Save & receipt')));
    fillPayment();
    $('#pLease').onchange = fillPayment;
    $('#pMonth').onchange = fillPayment;
    $('#cancelModal').onclick = closeModal;
    $('#savePayment').onclick = savePayment;
  }
  forms.payment = formPayment;

  function savePayment() {
    const lease = pickedLease('pLease');
    if (!lease) return;
    const method = $('#pMethod');
    const payment = {
      id: uid('RC'),
      tenantId: lease.tenantId,
      tenant: lease.tenant,
      unit: lease.unit,
      month: textIn('pMonth'),
      date: textIn('pDate'),
      rent: amountIn('pRent'),
      service: amountIn('pService'),
      utility: amountIn('pUtility'),
      other: amountIn('pOther'),
      discount: amountIn('pDiscount'),
      paid: amountIn('pPaid'),
      method: method.options[method.selectedIndex].text,
      note: textIn('pNote')
    };
    addRecord('payments', payment);
    save();
    closeModal();
    render();
    receipt(payment.id);
  }

  function receiptLine(label, value) {
    return `<tr><th>${label}</th><td>${value}</td></tr>`;
  }

  function receipt(id) {
    const payment = records('payments').find((record) => record.id === id);
    if (!payment) return;
    const settings = db.settings || {};
    modal(tr('ভাড়া রসিদ', 'Rent Receipt'),
      '<div class="receipt printable"><div class="receiptHead">' +
      `<div><h2>${esc(settings.name)}</h2><p>${esc(settings.address)}</p><p>${esc(settings.phone)}</p></div>` +
      `<div style="text-align:right"><h3>${tr('ভাড়া রসিদ', 'RENT RECEIPT')}</h3><p>${esc(payment.id)}</p><p>${esc(payment.date)}</p></div>` +
      '</div><table><tbody>' +
      receiptLine(tr('ভাড়াটিয়া', 'Tenant'), esc(payment.tenant)) +
      receiptLine(tr('ইউনিট', 'Unit'), esc(payment.unit)) +
      receiptLine(tr('ভাড়ার মাস', 'Rent month'), esc(payment.month)) +
      receiptLine(tr('বাড়ি ভাড়া', 'Rent'), money(payment.rent)) +
      receiptLine(tr('সার্ভিস চার্জ', 'Service'), money(payment.service)) +
      receiptLine(tr('ইউটিলিটি', 'Utility'), money(payment.utility)) +
      receiptLine(tr('অন্যান্য', 'Other'), money(payment.other)) +
      receiptLine(tr('ছাড়', 'Discount'), money(payment.discount)) +
      receiptLine(tr('মোট বিল', 'Total bill'), `<b>${money(paymentTotal(payment))}</b>`) +
      receiptLine(tr('আদায়', 'Paid'), `<b>${money(payment.paid)}</b>`) +
      receiptLine(tr('পদ্ধতি', 'Method'), esc(payment.method)) +
      '</tbody></table><div class="signature">' +
      `<div>${tr('ভাড়াটিয়ার স্বাক্ষর', 'Tenant Signature')}</div><div>${tr('বাড়িওয়ালা/ম্যানেজার', 'Owner / Manager')}</div>` +
      '</div></div>',
      `<button class="primary" id="printReceipt">🖨 ${tr('প্রিন্ট', 'Print')}</button>`);
    $('#printReceipt').onclick = () => window.print();
  }

  function utilities() {
    const rows = listedNewestFirst('utilities').map((bill) => '<tr>' +
      `<td>${esc(bill.month)}</td>` +
      copiedTenantCell(bill) +
      `<td>${money(bill.electric)}</td>` +
      `<td>${money(bill.gas)}</td>` +
      `<td>${money(bill.water)}</td>` +
      `<td>${money(bill.service)}</td>` +
      `<td>${money(bill.other)}</td>` +
      `<td><b>${money(billTotal(bill))}</b></td>` +
      `<td>${delBtn('utilities', bill.id)}</td>` +
      '</tr>');
    return head(tr('ইউটিলিটি বিল', 'Utility Bills'),
      tr('বিদ্যুৎ, গ্যাস, পানি, সার্ভিস চার্জ ও অন্যান্য বিল', 'Electricity, gas, water, service charge and other bills'),
      addBtn('utility', tr('নতুন বিল', 'Add bill'))) +
      table([tr('মাস', 'Month'), tr('ভাড়াটিয়া', 'Tenant'), tr('বিদ্যুৎ', 'Electric'), tr('গ্যাস', 'Gas'), tr('পানি', 'Water'),
        tr('সার্ভিস', 'Service'), tr('অন্যান্য', 'Other'), tr('মোট', 'Total'), tr('কার্যক্রম', 'Action')], rows);
  }
  views.utilities = utilities;

  function fillUtility() {
    const lease = pickedLease('ubLease');
    if (lease) $('#ubService').value = lease.serviceCharge;
  }

  function formUtility() {
    modal(tr('ইউটিলিটি বিল যোগ', 'Add Utility Bill'),
      '<div class="formgrid">' +
      choiceCell('ubLease', tr('ভাড়াটিয়া', 'Tenant'), offeredLeaseOptions(), 'span2') +
      field('ubMonth', tr('মাস', 'Month'), monthKey(), 'month') +
      field('ubElectric', tr('বিদ্যুৎ', 'Electricity'), 0, 'number') +
      field('ubGas', tr('গ্যাস', 'Gas'), 0, 'number') +
      field('ubWater', tr('পানি', 'Water'), 0, 'number') +
      field('ubService', tr('সার্ভিস চার্জ', 'Service charge'), 0, 'number') +
      field('ubOther', tr('অন্যান্য', 'Other'), 0, 'number') +
      notesCell('ubNote', tr('নোট/মিটার রিডিং', 'Note / meter reading')) +
      '</div>',
      cancelAndSave('saveUtility', tr('সংরক্ষণ', 'Save')));
    fillUtility();
    $('#ubLease').onchange = fillUtility;
    $('#cancelModal').onclick = closeModal;
    $('#saveUtility').onclick = saveUtility;
  }
  forms.utility = formUtility;

  function saveUtility() {
    const lease = pickedLease('ubLease');
    if (!lease) return;
    addRecord('utilities', {
      id: uid('UB'),
      tenantId: lease.tenantId,
      tenant: lease.tenant,
      unit: lease.unit,
      month: textIn('ubMonth'),
      electric: amountIn('ubElectric'),
      gas: amountIn('ubGas'),
      water: amountIn('ubWater'),
      service: amountIn('ubService'),
      other: amountIn('ubOther'),
      note: textIn('ubNote')
    });
    save();
    closeModal();
    render();
  }

  /* ---------- Dashboard and reports ---------- */

  // Amounts of records; a missing or empty one counts nothing.
  function recordAmount(value) {
    return value === undefined || value === null || value === '' ? 0 : Number(value);
  }

  function sumOf(list, key) {
    return list.reduce((total, record) => total + recordAmount(record[key]), 0);
  }

  function activeLeaseCount() {
    return offeredLeases().length;
  }

  // The first payment of each tenant for the month, in stored order. The views take all of them in
  // one pass rather than searching thousands of payments once per lease.
  function monthPaymentsByTenant(month) {
    const found = new Map();
    records('payments').forEach((payment) => {
      if (payment.month === month && !found.has(payment.tenantId)) found.set(payment.tenantId, payment);
    });
    return found;
  }

  function monthPaymentFor(tid, m) {
    return monthPaymentsByTenant(m === undefined ? monthKey() : m).get(tid);
  }

  function statCard(icon, figure, label) {
    return `<div class="stat"><span>${icon}</span><b>${figure}</b><small>${label}</small></div>`;
  }

  function leaseTitle(lease) {
    return `<b>${esc(lease.tenant)} • ${esc(lease.unit)}</b>`;
  }

  function leaseMonthly(lease) {
    return money(recordAmount(lease.monthlyRent) + recordAmount(lease.serviceCharge));
  }

  function dashboard() {
    const month = monthKey();
    const day = today();
    const units = records('units');
    const leases = offeredLeases();
    const paidBy = monthPaymentsByTenant(month);
    const collected = sumOf(records('payments').filter((payment) => payment.month === month), 'paid');
    const cards = [
      statCard('🏠', String(units.length), tr('মোট ইউনিট', 'Total units')),
      statCard('🔑', String(units.filter((unit) => unit.status === 'occupied').length), tr('ভাড়াকৃত', 'Occupied')),
      statCard('✓', String(units.filter((unit) => unit.status === 'available').length), tr('খালি ইউনিট', 'Available')),
      statCard('👤', String(records('tenants').length), tr('ভাড়াটিয়া', 'Tenants')),
      statCard('৳', money(collected), tr('এই মাসে আদায়', 'Collected this month')),
      statCard('!', String(leases.filter((lease) => !paidBy.has(lease.tenantId)).length), tr('এই মাসে বকেয়া', 'Unpaid this month'))
    ];
    const rentLines = leases.map((lease) => `<div class="rowline"><div>${leaseTitle(lease)}` +
      `<small>${tr('মাসিক', 'Monthly')}: ${leaseMonthly(lease)}</small></div>` +
      (paidBy.has(lease.tenantId)
        ? `<span class="badge ok">${tr('পরিশোধ', 'Paid')}</span>`
        : `<span class="badge warn">${tr('বকেয়া', 'Due')}</span>`) + '</div>');
    const snapshot = [
      [tr('সক্রিয় চুক্তি', 'Active leases'), tr('বর্তমান ভাড়ার চুক্তি', 'Current rental agreements'), activeLeaseCount()],
      [tr('মেরামত বাকি', 'Open maintenance'), tr('অসম্পন্ন কাজ', 'Pending jobs'), navCounters().maintenance],
      [tr('আজকের ভিজিটর', 'Visitors today'), day, records('visitors').filter((entry) => entry.date === day).length]
    ].map(([label, sub, figure]) => `<div class="rowline"><div><b>${label}</b><small>${sub}</small></div>` +
      `<span class="metric">${figure}</span></div>`);
    return head(tr('ড্যাশবোর্ড', 'Dashboard'), tr('বাড়ি, ভাড়াটিয়া, মাসিক ভাড়া ও বকেয়ার সারসংক্ষেপ', 'Overview of properties, tenants, monthly rent and dues')) +
      `<div class="cards">${cards.join('')}</div>` +
      '<div class="grid2">' +
      `<div class="panel"><h3>${tr('এই মাসের ভাড়া অবস্থা', 'Current month rent status')}</h3>${rentLines.join('')}</div>` +
      `<div class="panel"><h3>${tr('গুরুত্বপূর্ণ অবস্থা', 'Operational snapshot')}</h3>${snapshot.join('')}</div>` +
      '</div>';
  }
  views.dashboard = dashboard;

  function reports() {
    const leases = offeredLeases();
    const paidBy = monthPaymentsByTenant(monthKey());
    const collected = sumOf(records('payments'), 'paid');
    const spent = sumOf(records('expenses'), 'amount');
    const cards = [
      statCard('৳', money(collected), tr('মোট আদায়', 'Total collected')),
      statCard('▾', money(spent), tr('মোট খরচ', 'Total expenses')),
      statCard('◈', money(collected - spent), tr('নিট ক্যাশ', 'Net cash')),
      statCard('👤', String(records('tenants').length), tr('ভাড়াটিয়া', 'Tenants')),
      statCard('🏠', String(records('units').length), tr('ইউনিট', 'Units')),
      statCard('!', String(leases.filter((lease) => !paidBy.has(lease.tenantId)).length), tr('বর্তমান বকেয়া', 'Current dues'))
    ];
    const lines = leases.map((lease) => {
      const payment = paidBy.get(lease.tenantId);
      return `<div class="rowline"><div>${leaseTitle(lease)}` +
        `<small>${esc(lease.agreementNo)} • ${leaseMonthly(lease)}</small></div>` +
        `<span>${payment ? money(recordAmount(payment.paid)) : tr('বকেয়া', 'Due')}</span></div>`;
    });
    return head(tr('রিপোর্ট', 'Reports'), tr('আদায়, খরচ, ভাড়াটিয়া, ইউনিট ও বকেয়ার সারসংক্ষেপ', 'Collection, expense, tenants, units and dues overview')) +
      `<div class="cards">${cards.join('')}</div>` +
      `<div class="panel"><h3>${tr('ভাড়াটিয়া অনুযায়ী বর্তমান মাস', 'Current month by tenant')}</h3>${lines.join('')}</div>`;
  }
  views.reports = reports;

  /* ---------- Parking, maintenance and visitors ---------- */

  // Opens a record form whose save button runs `onSave`; Cancel closes it with nothing saved.
  function recordForm(title, cells, saveId, onSave) {
    modal(title, `<div class="formgrid">${cells.join('')}</div>`, cancelAndSave(saveId, tr('সংরক্ষণ', 'Save')));
    $('#cancelModal').onclick = closeModal;
    $('#' + saveId).onclick = onSave;
  }

  function keepRecord(name, record) {
    addRecord(name, record);
    save();
    closeModal();
    render();
  }

  function localTime() {
    const now = new Date();
    return String(now.getHours()).padStart(2, '0') + ':' + String(now.getMinutes()).padStart(2, '0');
  }

  function vehicles() {
    const rows = records('vehicles').map((v) => `<tr>${copiedTenantCell(v)}` +
      `<td>${esc(v.vehicleType)}</td><td><b>${esc(v.vehicleNo)}</b></td><td>${esc(v.driver)}</td>` +
      `<td>${esc(v.phone)}</td><td>${esc(v.slot)}</td><td>${delBtn('vehicles', v.id)}</td></tr>`);
    return head(tr('গাড়ি ও পার্কিং', 'Vehicles & Parking'),
      tr('ভাড়াটিয়ার গাড়ি, নম্বর, ড্রাইভার ও পার্কিং স্লট', 'Tenant vehicles, registration, driver and parking slot'),
      addBtn('vehicle', tr('গাড়ি যোগ করুন', 'Add vehicle'))) +
      table([tr('ভাড়াটিয়া', 'Tenant'), tr('ধরন', 'Type'), tr('গাড়ি নম্বর', 'Vehicle no.'), tr('ড্রাইভার', 'Driver'),
        tr('মোবাইল', 'Phone'), tr('স্লট', 'Slot'), tr('কার্যক্রম', 'Action')], rows);
  }
  views.vehicles = vehicles;

  function formVehicle() {
    recordForm(tr('গাড়ি/পার্কিং যোগ', 'Add Vehicle / Parking'), [
      choiceCell('vLease', tr('ভাড়াটিয়া', 'Tenant'), offeredLeaseOptions(), 'span2'),
      field('vType', tr('গাড়ির ধরন', 'Vehicle type'), 'মোটরসাইকেল'),
      field('vNo', tr('গাড়ি নম্বর', 'Vehicle no.'), ''),
      field('vDriver', tr('ড্রাইভার', 'Driver'), ''),
      field('vPhone', tr('মোবাইল', 'Phone'), ''),
      field('vSlot', tr('পার্কিং স্লট', 'Parking slot'), ''),
      notesCell('vNote', tr('নোট', 'Note'))
    ], 'saveVehicle', () => {
      const lease = pickedLease('vLease');
      if (!lease) return;
      keepRecord('vehicles', {
        id: uid('V'), tenantId: lease.tenantId, tenant: lease.tenant, unit: lease.unit,
        vehicleType: textIn('vType'), vehicleNo: textIn('vNo'), driver: textIn('vDriver'),
        phone: textIn('vPhone'), slot: textIn('vSlot'), note: textIn('vNote')
      });
    });
  }
  forms.vehicle = formVehicle;

  function maintenance() {
    const rows = listedNewestFirst('maintenance').map((job) => '<tr>' +
      `<td>${esc(job.date)}</td><td><b>${esc(job.unit)}</b></td><td>${esc(job.category)}</td><td>${esc(job.issue)}</td>` +
      `<td>${money(job.cost)}</td><td>${esc(job.assigned)}</td><td>${badge(job.status)}</td>` +
      `<td><button class="ghost mini" data-maint="${esc(job.id)}">${tr('অবস্থা বদল', 'Toggle')}</button> ${delBtn('maintenance', job.id)}</td></tr>`);
    return head(tr('মেরামত ও রক্ষণাবেক্ষণ', 'Maintenance'),
      tr('ইউনিটভিত্তিক অভিযোগ, কাজ, খরচ ও দায়িত্বপ্রাপ্ত ব্যক্তি', 'Unit issues, jobs, cost and assigned person'),
      addBtn('maintenance', tr('নতুন কাজ', 'New job'))) +
      table([tr('তারিখ', 'Date'), tr('ইউনিট', 'Unit'), tr('ধরন', 'Category'), tr('সমস্যা/কাজ', 'Issue / Task'),
        tr('খরচ', 'Cost'), tr('দায়িত্ব', 'Assigned'), tr('অবস্থা', 'Status'), tr('কার্যক্রম', 'Action')], rows);
  }
  views.maintenance = maintenance;

  function formMaintenance() {
    const units = records('units').map((unit) => choiceOption(unit.unit, unit.unit)).join('');
    recordForm(tr('নতুন মেরামত কাজ', 'New Maintenance Job'), [
      field('mDate', tr('তারিখ', 'Date'), today(), 'date'),
      choiceCell('mUnit', tr('ইউনিট', 'Unit'), units),
      field('mCat', tr('ধরন', 'Category'), 'প্লাম্বিং'),
      field('mIssue', tr('সমস্যা/কাজ', 'Issue / Task'), ''),
      field('mCost', tr('খরচ', 'Cost'), 0, 'number'),
      field('mAssigned', tr('দায়িত্বপ্রাপ্ত', 'Assigned to'), ''),
      notesCell('mNote', tr('নোট', 'Note'))
    ], 'saveMaint', () => {
      keepRecord('maintenance', {
        id: uid('M'), date: textIn('mDate'), unit: textIn('mUnit'), category: textIn('mCat'),
        issue: textIn('mIssue'), cost: amountIn('mCost'), status: 'open',
        assigned: textIn('mAssigned'), note: textIn('mNote')
      });
      renderNav();
    });
  }
  forms.maintenance = formMaintenance;

  function visitors() {
    const rows = listedNewestFirst('visitors').map((entry) => `<tr><td>${esc(entry.date)}</td>${copiedTenantCell(entry)}` +
      `<td>${esc(entry.visitor)}</td><td>${esc(entry.phone)}</td><td>${esc(entry.entry)}</td>` +
      `<td>${esc(entry.exit) || '—'}</td><td>${esc(entry.purpose)}</td><td>${delBtn('visitors', entry.id)}</td></tr>`);
    return head(tr('ভিজিটর ও নিরাপত্তা রেজিস্টার', 'Visitors & Security Register'),
      tr('কোন ভাড়াটিয়ার কাছে কে এসেছে, প্রবেশ/বাহির ও উদ্দেশ্য', 'Visitor, host tenant, entry/exit and purpose'),
      addBtn('visitor', tr('ভিজিটর এন্ট্রি', 'Visitor entry'))) +
      table([tr('তারিখ', 'Date'), tr('ভাড়াটিয়া/ইউনিট', 'Tenant/Unit'), tr('ভিজিটর', 'Visitor'), tr('মোবাইল', 'Phone'),
        tr('প্রবেশ', 'Entry'), tr('বাহির', 'Exit'), tr('উদ্দেশ্য', 'Purpose'), tr('কার্যক্রম', 'Action')], rows);
  }
  views.visitors = visitors;

  function formVisitor() {
    recordForm(tr('ভিজিটর এন্ট্রি', 'Visitor Entry'), [
      field('vsDate', tr('তারিখ', 'Date'), today(), 'date'),
      choiceCell('vsLease', tr('ভাড়াটিয়া/ইউনিট', 'Tenant / Unit'), offeredLeaseOptions()),
      field('vsName', tr('ভিজিটরের নাম', 'Visitor name'), ''),
      field('vsPhone', tr('মোবাইল', 'Phone'), ''),
      field('vsEntry', tr('প্রবেশ সময়', 'Entry time'), localTime(), 'time'),
      field('vsExit', tr('বাহির সময়', 'Exit time'), '', 'time'),
      field('vsPurpose', tr('উদ্দেশ্য', 'Purpose'), 'সাক্ষাৎ')
    ], 'saveVisitor', () => {
      const lease = pickedLease('vsLease');
      if (!lease) return;
      keepRecord('visitors', {
        id: uid('VS'), date: textIn('vsDate'), tenant: lease.tenant, unit: lease.unit, visitor: textIn('vsName'),
        phone: textIn('vsPhone'), entry: textIn('vsEntry'), exit: textIn('vsExit'), purpose: textIn('vsPurpose')
      });
    });
  }
  forms.visitor = formVisitor;

  /* ---------- Expenses and notices ---------- */

  // Stored as these Bengali texts whatever the language.
  const EXPENSE_METHODS = ['নগদ', 'বিকাশ', 'ব্যাংক'];

  function expenses() {
    const rows = listedNewestFirst('expenses').map((expense) => '<tr>' +
      `<td>${esc(expense.date)}</td><td>${esc(expense.category)}</td><td>${esc(expense.description)}</td>` +
      `<td><b>${money(expense.amount)}</b></td><td>${esc(expense.method)}</td><td>${esc(expense.note)}</td>` +
      `<td>${delBtn('expenses', expense.id)}</td></tr>`);
    return head(tr('খরচ', 'Expenses'),
      tr('বাড়ির মেরামত, ইউটিলিটি, কর্মচারী ও অন্যান্য খরচ', 'Property maintenance, utilities, staff and other expenses'),
      addBtn('expense', tr('খরচ যোগ করুন', 'Add expense'))) +
      table([tr('তারিখ', 'Date'), tr('ধরন', 'Category'), tr('বিবরণ', 'Description'), tr('টাকা', 'Amount'),
        tr('পদ্ধতি', 'Method'), tr('নোট', 'Note'), tr('কার্যক্রম', 'Action')], rows);
  }
  views.expenses = expenses;

  function formExpense() {
    recordForm(tr('খরচ যোগ করুন', 'Add Expense'), [
      field('exDate', tr('তারিখ', 'Date'), today(), 'date'),
      field('exCat', tr('ধরন', 'Category'), 'মেরামত'),
      field('exDesc', tr('বিবরণ', 'Description'), ''),
      field('exAmount', tr('টাকা', 'Amount'), 0, 'number'),
      choiceCell('exMethod', tr('পদ্ধতি', 'Method'), EXPENSE_METHODS.map((method) => choiceOption(method, method)).join('')),
      field('exNote', tr('নোট', 'Note'), '')
    ], 'saveExpense', () => keepRecord('expenses', {
      id: uid('EX'), date: textIn('exDate'), category: textIn('exCat'), description: textIn('exDesc'),
      amount: amountIn('exAmount'), method: textIn('exMethod'), note: textIn('exNote')
    }));
  }
  forms.expense = formExpense;

  function notices() {
    const cards = listedNewestFirst('notices').map((notice) => '<div class="panel">' +
      `<h3>${esc(notice.title)}</h3><p>${esc(notice.date)}</p><p>${esc(notice.body)}</p>` +
      `<div class="guest-actions">${delBtn('notices', notice.id)}</div></div>`);
    return head(tr('নোটিশ', 'Notices'),
      tr('ভাড়াটিয়াদের জন্য বাড়ির নিয়ম, ভাড়া ও অন্যান্য নোটিশ', 'Rent, rules and other tenant notices'),
      addBtn('notice', tr('নতুন নোটিশ', 'New notice'))) +
      `<div class="grid3">${cards.join('')}</div>`;
  }
  views.notices = notices;

  function formNotice() {
    recordForm(tr('নতুন নোটিশ', 'New Notice'), [
      field('nDate', tr('তারিখ', 'Date'), today(), 'date'),
      field('nTitle', tr('শিরোনাম', 'Title'), ''),
      notesCell('nBody', tr('নোটিশ', 'Notice'))
    ], 'saveNotice', () => keepRecord('notices', {
      id: uid('N'), date: textIn('nDate'), title: textIn('nTitle'), body: textIn('nBody')
    }));
  }
  forms.notice = formNotice;

  /* ---------- Backup, restore and settings ---------- */

  const COLLECTIONS = ['properties', 'units', 'tenants', 'leases', 'payments', 'utilities', 'vehicles',
    'maintenance', 'visitors', 'expenses', 'notices'];
  const REQUIRED = ['tenants', 'units', 'leases'];

  const hasOwn = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  const isPlainRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

  function backup() {
    return head(tr('ব্যাকআপ ও রিস্টোর', 'Backup & Restore'), tr('লোকাল ডেটা JSON ফাইলে সংরক্ষণ ও পুনরুদ্ধার', 'Save and restore local data as JSON')) +
      `<div class="panel"><h3>${tr('লোকাল ডেটা নিরাপত্তা', 'Local data safety')}</h3>` +
      `<p>${tr('ভাড়াটিয়ার ছবি ও পরিচয়পত্রসহ সব ব্যবসায়িক তথ্য এই ডিভাইসের IndexedDB-তে থাকে। নিয়মিত ব্যাকআপ ডাউনলোড করে রাখুন।', 'Tenant photos, ID copies and business data stay in this device IndexedDB. Download backups regularly.')}</p>` +
      '<div class="toolbar">' +
      `<button id="downloadBackup" class="primary">⬇ ${tr('ব্যাকআপ ডাউনলোড', 'Download backup')}</button>` +
      `<label class="ghost uploadBtn">⬆ ${tr('ব্যাকআপ রিস্টোর', 'Restore backup')}<input id="restoreFile" type="file" accept="application/json"></label>` +
      '</div></div>';
  }
  views.backup = backup;

  function downloadBackup() {
    const url = URL.createObjectURL(new Blob([JSON.stringify(db, null, 2)], { type: 'application/json' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'Tovra-House-Rent-Backup-' + today() + '.json';
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  // The document a backup file holds, completed so that every view can read it, or nothing when the
  // file is no backup. A collection that is there but no list would break the views, so it is refused.
  function backupDocument(text) {
    let doc;
    try { doc = JSON.parse(text); } catch (e) { return null; }
    if (!isPlainRecord(doc)) return null;
    if (!REQUIRED.every((name) => hasOwn(doc, name) && doc[name])) return null;
    if (COLLECTIONS.some((name) => hasOwn(doc, name) && !Array.isArray(doc[name]))) return null;
    if (hasOwn(doc, 'settings') && !isPlainRecord(doc.settings)) return null;
    COLLECTIONS.forEach((name) => { if (!hasOwn(doc, name)) doc[name] = []; });
    if (!hasOwn(doc, 'settings')) doc.settings = {};
    return doc;
  }

  // Draws every view and the navigation off the page; false when one of them fails on the document.
  function drawsEveryView() {
    try {
      navItems.forEach((item) => { if (views[item.key]) views[item.key](); });
      navCounters();
      return true;
    } catch (e) {
      return false;
    }
  }

  // A file that is no backup, or a document that cannot be drawn or stored, leaves the current
  // document in force in memory and in storage.
  async function restoreBackup(e) {
    const input = e.target;
    const file = input.files && input.files[0];
    if (!file) return;
    const refuse = () => {
      input.value = '';
      alert(tr('ব্যাকআপ ফাইল সঠিক নয়', 'Invalid backup file'));
    };
    let doc = null;
    try { doc = backupDocument(await file.text()); } catch (error) { doc = null; }
    if (!doc) {
      refuse();
      return;
    }
    const previous = db;
    const warned = saveFailed;
    db = doc;
    if (!drawsEveryView()) {
      db = previous;
      refuse();
      return;
    }
    await save();
    if (saveFailed) {
      // Nothing of the file was stored, so the stored document is still the previous one.
      db = previous;
      showSaveWarning(warned);
      refuse();
      return;
    }
    try {
      renderNav();
      render();
    } catch (error) {
      db = previous;
      await save();
      renderNav();
      render();
      refuse();
      return;
    }
    alert(tr('ব্যাকআপ রিস্টোর হয়েছে', 'Backup restored'));
  }

  function settings() {
    const stored = isPlainRecord(db.settings) ? db.settings : {};
    return head(tr('সেটিংস', 'Settings'), tr('বাড়ির নাম, মালিক, যোগাযোগ ও ভাড়া গ্রহণের তারিখ', 'Property name, owner, contact and rent due date')) +
      '<div class="panel"><div class="formgrid">' +
      field('sName', tr('সফটওয়্যার/বাড়ির নাম', 'Property / app name'), stored.name) +
      field('sOwner', tr('মালিক/ব্যবস্থাপক', 'Owner / Manager'), stored.owner) +
      field('sPhone', tr('মোবাইল', 'Phone'), stored.phone) +
      formCell('sAddress', tr('ঠিকানা', 'Address'), `<input id="sAddress" type="text" value="${esc(stored.address)}">`, 'span2') +
      field('sRentDay', tr('ভাড়া দেওয়ার শেষ দিন', 'Rent due day'), stored.rentDay, 'number', 'min="1" max="31"') +
      '</div>' +
      `<div class="guest-actions"><button id="saveSettings" class="primary">${tr('সংরক্ষণ', 'Save')}</button></div></div>`;
  }
  views.settings = settings;

  function saveSettings() {
    const rentDay = textIn('sRentDay');
    db.settings = Object.assign({}, isPlainRecord(db.settings) ? db.settings : {}, {
      name: textIn('sName'),
      owner: textIn('sOwner'),
      phone: textIn('sPhone'),
      address: textIn('sAddress'),
      rentDay: rentDay === '' ? 5 : Number(rentDay)
    });
    save();
    render();
  }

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
