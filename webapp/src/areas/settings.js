// The landlord's settings: names, contact and the rent due day; the buildings and the deleted records.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { isPlainRecord } from '../logic/values.js';
import { currentDoc } from '../store/document.js';
import { textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { field, head, textInputCell } from '../ui/builders.js';
import { commit } from '../ui/changes.js';
import { propertiesPanel } from './parts/properties.js';
import { samplePanel } from './parts/sample-data.js';
import { deletedPanel } from './parts/deleted-records.js';
import { passwordPanel } from './parts/password-change.js';
import { syncPanel } from './parts/sync-panel.js';

// A `settings` member that is not an object (from a hand-edited file) reads as empty.
function storedSettings() {
  const doc = currentDoc();
  return isPlainRecord(doc.settings) ? doc.settings : {};
}

export function settings() {
  const stored = storedSettings();
  return html`
    ${head(tr('সেটিংস', 'Settings'), tr('বাড়ির নাম, মালিক, যোগাযোগ ও ভাড়া গ্রহণের তারিখ', 'Property name, owner, contact and rent due date'))}
    <div class="panel"><div class="formgrid">
      ${field('sName', tr('বাড়ি বা প্রতিষ্ঠানের নাম', 'Property / app name'), stored.name)}
      ${field('sOwner', tr('মালিক/ব্যবস্থাপক', 'Owner / Manager'), stored.owner)}
      ${field('sPhone', tr('মোবাইল', 'Phone'), stored.phone)}
      ${textInputCell('sAddress', tr('ঠিকানা', 'Address'), stored.address, 'span2')}
      ${field('sRentDay', tr('ভাড়া দেওয়ার শেষ দিন', 'Rent due day'), stored.rentDay, 'number', html`min="1" max="31"`)}
    </div>
    <div class="guest-actions"><button id="saveSettings" class="primary" data-action="saveSettings">${tr('সংরক্ষণ', 'Save')}</button></div></div>
    ${syncPanel()}
    ${samplePanel()}
    ${propertiesPanel()}
    ${deletedPanel()}
    ${passwordPanel()}`;
}

function saveSettings() {
  const check = formCheck();
  const rentDay = check.dueDay('sRentDay', 5);
  if (!check.passed()) return;
  const changed = {
    name: textIn('sName'),
    owner: textIn('sOwner'),
    phone: textIn('sPhone'),
    address: textIn('sAddress'),
    rentDay
  };
  // Unknown members of the stored settings are kept.
  commit((doc) => { doc.settings = Object.assign({}, storedSettings(), changed); });
}

export const settingsWiring = {
  views: { settings },
  actions: [['saveSettings', saveSettings]]
};
