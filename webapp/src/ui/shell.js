// The navigation and the main area: which view shows, its counters, and drawing both.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { numberText } from '../logic/format.js';
import { hasOwn } from '../logic/values.js';
import { shownRecords } from '../store/building-choice.js';
import { $, showMarkup } from './dom.js';
import { closeMenu } from './menu.js';

export const navItems = [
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

// The views (by navigation key) and the forms for new records (by `data-add` kind), registered by main.js.
const views = {};
const forms = {};

export function registerView(key, draw) {
  views[key] = draw;
}

export function registerForm(kind, open) {
  forms[kind] = open;
}

let view = 'dashboard';

export function navCounters() {
  return {
    tenants: shownRecords('tenants').length,
    maintenance: shownRecords('maintenance').filter((job) => job.status !== 'done').length
  };
}

export function renderNav() {
  const counters = navCounters();
  showMarkup($('#nav'), navItems.map((item) => {
    const count = counters[item.key] || 0;
    return html`
      <button class="navbtn${item.key === view ? ' active' : ''}" data-view="${item.key}"${item.key === view ? html` aria-current="page"` : ''}>
        <span aria-hidden="true">${item.icon}</span><b>${tr(item.bn, item.en)}</b>${count > 0 ? html`<em>${numberText(count)}</em>` : ''}
      </button>`;
  }));
}

export function render() {
  const draw = hasOwn(views, view) ? views[view] : views.dashboard;
  showMarkup($('#main'), draw ? draw() : '');
}

// Parts of the page's frame that follow the document (such as the building choice), drawn with the
// navigation.
const frameParts = [];

export function registerFramePart(draw) {
  frameParts.push(draw);
}

function currentItem() {
  return navItems.find((item) => item.key === view && hasOwn(views, item.key)) || navItems[0];
}

// The window bar and, while the shell shows, the browser's window name the view in the page's language.
export function showWindowTitle() {
  const item = currentItem();
  const title = `${tr('বাড়ি ভাড়া', 'House Rent')} — ${tr(item.bn, item.en)}`;
  $('#windowTitle').textContent = title;
  document.title = $('#appShell').classList.contains('hidden') ? 'Tovra House Rent Management' : title;
}

// The navigation and the current view, drawn anew.
export function drawPage() {
  frameParts.forEach((draw) => draw());
  renderNav();
  render();
  showWindowTitle();
}

// Draws every view and the navigation off the page; false when one of them fails on the document.
export function drawsEveryView() {
  try {
    navItems.forEach((item) => { if (hasOwn(views, item.key)) views[item.key](); });
    navCounters();
    return true;
  } catch (e) {
    return false;
  }
}

export function openForm(kind) {
  if (hasOwn(forms, kind)) forms[kind]();
}

function openView(button) {
  const hadFocus = document.activeElement === button;
  view = button.dataset.view;
  drawPage();
  // The pressed entry was drawn anew: a keyboard keeps its place in the menu.
  if (!closeMenu() && hadFocus) $(`#nav [data-view="${view}"]`).focus();
  // Screen readers hear which view opened; the page's focus stays where it was.
  const item = currentItem();
  $('#viewAnnounce').textContent = tr(item.bn, item.en);
}

export const shellWiring = {
  actions: [
    ['data-view', openView],
    ['data-add', (button) => openForm(button.dataset.add)]
  ]
};
