// Small documents for the rental-record tests, put in place before the page starts, and readers of
// what the forms and tables show.
import { launch, newProfile, removeProfile } from './chromium.mjs';
import { FILE_URL, KEYS, keepSession, openApp } from './app.mjs';

const COLLECTIONS = ['properties', 'units', 'tenants', 'leases', 'payments', 'utilities', 'vehicles', 'maintenance',
  'visitors', 'expenses', 'notices'];

export const SETTINGS = { name: 'Test House', owner: 'Owner', phone: '01700-000000', address: 'Sample Town', currency: 'BDT', rentDay: 7 };

// A whole document: the settings above and every collection empty unless given.
export function documentWith(parts) {
  return { settings: SETTINGS, ...Object.fromEntries(COLLECTIONS.map((name) => [name, []])), ...parts };
}

// Markup, quotes and ampersands that must come back exactly as typed and run nothing.
export const TRICKY = `<img src=x onerror="window.__ran=1">"q" 'a' & <b>b</b> &amp;`;

// A fresh profile whose first start finds `doc`: IndexedDB is empty there, so start-up takes the
// fallback copy and stores it. `time` fixes the clock; `timezoneId` sets the local zone; `url` is
// the page's address (from its file unless given).
export async function openOnDocument(doc, { lang = 'en', time, timezoneId, url = FILE_URL } = {}) {
  const profile = await newProfile();
  const context = await launch(profile, timezoneId ? { timezoneId } : {});
  await keepSession(context);
  await context.addInitScript(([keys, text, code]) => {
    if (localStorage.getItem(keys.fallback) === null) localStorage.setItem(keys.fallback, text);
    if (localStorage.getItem(keys.lang) === null) localStorage.setItem(keys.lang, code);
  }, [KEYS, JSON.stringify(doc), lang]);
  if (time) await context.clock.setFixedTime(time);
  const page = await openApp(context, url);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return {
    page,
    errors,
    close: async () => { await context.close(); await removeProfile(profile); }
  };
}

export async function showView(page, key) {
  await page.click(`#nav [data-view="${key}"]`);
}

// Each field of the open form: control id, label, input kind, value and width class.
export function formFields(page) {
  return page.$$eval('.modal .formgrid > .field', (fields) => fields.map((field) => {
    const control = field.querySelector('input, select, textarea');
    const label = field.querySelector('label');
    if (label.htmlFor !== control.id) throw new Error(`label of ${control.id} points elsewhere`);
    // Dates, months and amounts are typed as text: their kind is the date kind or the decimal keyboard.
    const typedKind = control.dataset.datekind || (control.inputMode === 'decimal' ? 'number' : control.type);
    const kind = control.tagName === 'INPUT' ? typedKind : control.tagName.toLowerCase();
    const width = Array.from(field.classList).filter((name) => name !== 'field').join(' ');
    return [control.id, label.textContent, kind, control.value, width];
  }));
}

export function choices(page, selector) {
  return page.$$eval(`${selector} option`, (options) => options.map((o) => [o.value, o.textContent]));
}

export function modalParts(page) {
  return page.evaluate(() => ({
    title: document.querySelector('.modalHead h3') ? document.querySelector('.modalHead h3').textContent : null,
    foot: Array.from(document.querySelectorAll('.modalFoot button')).map((b) => [b.id, b.className, b.textContent])
  }));
}

// The table of the current view: header texts and, per row, the cells' text.
export function tableText(page) {
  return page.evaluate(() => ({
    headers: Array.from(document.querySelectorAll('#main thead th')).map((th) => th.textContent),
    rows: Array.from(document.querySelectorAll('#main tbody tr')).map((tr) => Array.from(tr.cells).map((td) => td.innerText))
  }));
}
