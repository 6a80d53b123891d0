// Tenants and their identity documents: cards, the detail window and the tenant form.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText, digitsText } from '../logic/format.js';
import { storedOr } from '../logic/values.js';
import { uid } from '../logic/ids.js';
import { activeLeases, addRecord, leaseByTenant, tenantById } from '../store/document.js';
import { shownRecords } from '../store/building-choice.js';
import { PROBLEMS } from '../logic/checks.js';
import { textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { modal } from '../ui/dialog.js';
import { addBtn, cancelAndSave, choiceList, delBtn, field, head, labelledLine, orDash, textArea } from '../ui/builders.js';
import { cardGrid, listPage, pagedList } from '../ui/list-controls.js';
import { commit } from '../ui/changes.js';
import { editedRecordChange, noteOpenedRecord } from '../ui/record-edit.js';
import { statementButton } from './parts/statement.js';
import { registrationButton } from './parts/tenant-registration.js';
import { historyButton } from './parts/record-history.js';
import {
  PHOTO_PLACEHOLDER, draftImage, draftImagesPending, draftImagesState, draftImagesReady, dropDraftImages, startDraftImages, uploadBox, viewableImage
} from './parts/images.js';

const ID_TYPES = ['জাতীয় পরিচয়পত্র (NID)', 'পাসপোর্ট', 'ড্রাইভিং লাইসেন্স', 'জন্ম নিবন্ধন', 'অন্যান্য পরিচয়পত্র'];

// The six image slots of the form, in order: key, Bengali and English title, camera hint.
const TENANT_IMAGES = [
  ['photo', 'ভাড়াটিয়ার ছবি', 'Tenant photo', 'user'],
  ['idFront', 'পরিচয়পত্রের সামনের দিক / প্রথম পৃষ্ঠা', 'ID front / first page', 'environment'],
  ['idBack', 'পরিচয়পত্রের পেছনের দিক / দ্বিতীয় পৃষ্ঠা', 'ID back / second page', 'environment'],
  ['extra1', 'অতিরিক্ত ডকুমেন্ট ১', 'Additional document 1', 'environment'],
  ['extra2', 'অতিরিক্ত ডকুমেন্ট ২', 'Additional document 2', 'environment'],
  ['signature', 'ভাড়াটিয়ার স্বাক্ষর (ঐচ্ছিক)', 'Tenant signature (optional)', 'environment']
];

// The detail window's gallery: the documents only, captions in Bengali in both languages.
const TENANT_DOCUMENTS = [
  ['idFront', 'পরিচয়পত্রের সামনের দিক'],
  ['idBack', 'পরিচয়পত্রের পেছনের দিক'],
  ['extra1', 'অতিরিক্ত ১'],
  ['extra2', 'অতিরিক্ত ২'],
  ['signature', 'স্বাক্ষর']
];

function phones(tenant) {
  return tenant.altPhone ? html`${digitsText(tenant.phone)} • ${digitsText(tenant.altPhone)}` : digitsText(tenant.phone);
}

// A document not given yet shows as an empty frame, never as a stand-in picture of a card.
function documentThumb(value, missing) {
  return value ? viewableImage(value) : html`<span class="emptySlot">${missing}</span>`;
}

function tenantCard(tenant, lease) {
  return html`
    <div class="tenant-card">
      ${viewableImage(tenant.photo || PHOTO_PLACEHOLDER, 'photo')}
      <div>
        <h4>${tenant.name}</h4>
        <p>📞 ${phones(tenant)}</p>
        <p>🪪 ${tenant.idType}: ${digitsText(tenant.idNo)}</p>
        <p>🏠 ${lease ? digitsText(lease.unit) : tr('কোনো সক্রিয় ইউনিট নেই', 'No active unit')}</p>
        <div class="uploadPreview">
          ${documentThumb(tenant.idFront, tr('সামনের ছবি নেই', 'No front picture'))}${documentThumb(tenant.idBack, tr('পেছনের ছবি নেই', 'No back picture'))}
        </div>
        <div class="guest-actions">
          <button class="ghost mini" data-viewtenant="${tenant.id}">${tr('বিস্তারিত', 'Details')}</button>
          <button class="primary mini" data-edittenant="${tenant.id}">✏ ${tr('এডিট', 'Edit')}</button>
          ${delBtn('tenants', tenant.id)}
        </div>
      </div>
    </div>`;
}

// Each tenant's active lease, the first one as `leaseByTenant` finds it, for a whole list at once.
function activeLeaseByTenant() {
  const found = new Map();
  activeLeases().forEach((lease) => { if (!found.has(lease.tenantId)) found.set(lease.tenantId, lease); });
  return found;
}

export function tenants() {
  const leases = activeLeaseByTenant();
  const unitOf = (tenant) => (leases.has(tenant.id) ? leases.get(tenant.id).unit : '');
  const page = listPage('tenants', shownRecords('tenants'), unitOf);
  return html`
    ${head(tr('ভাড়াটিয়া ও পরিচয়পত্র', 'Tenants & Identity Documents'),
      tr('ভাড়াটিয়ার পূর্ণ তথ্য, ছবি, NID/পাসপোর্ট/অন্যান্য পরিচয়পত্রের ফটোকপি', 'Full tenant profile, photo and copies of NID/passport/other ID'),
      addBtn('tenant', tr('নতুন ভাড়াটিয়া', 'New tenant')))}
    ${pagedList(page, ['নাম, মোবাইল, পরিচয়পত্র নং বা ইউনিট', 'name, phone, ID number or unit'],
      cardGrid(page, 'tenant-grid', (tenant) => tenantCard(tenant, leases.get(tenant.id))))}`;
}

export function tenantDetail(id) {
  const tenant = tenantById(id);
  if (!tenant) return;
  const lease = leaseByTenant(tenant.id);
  const identity = [
    html`📞 <b>${digitsText(tenant.phone)}</b>${tenant.altPhone ? html` • ${digitsText(tenant.altPhone)}` : ''}`,
    html`✉ ${orDash(tenant.email)}`,
    html`🪪 <b>${tenant.idType}</b>: ${digitsText(tenant.idNo)}`,
    html`${tr('লিঙ্গ', 'Gender')}: ${orDash(tenant.gender)} • ${tr('জন্মতারিখ', 'DOB')}: ${tenant.dob ? dateText(tenant.dob) : orDash(tenant.dob)} • ${tr('রক্ত', 'Blood')}: ${orDash(tenant.blood)}`,
    html`${tr('পেশা', 'Profession')}: ${orDash(tenant.profession)} • ${tenant.organization}`,
    html`${tr('বর্তমান ইউনিট', 'Current unit')}: <b>${lease ? orDash(digitsText(lease.unit)) : '—'}</b>`
  ];
  const left = html`
    <div class="panel">
      <div class="identityBlock">${viewableImage(tenant.photo || PHOTO_PLACEHOLDER, 'profileLarge')}
        <div class="identityText">${identity.map((line) => html`<p>${line}</p>`)}</div>
      </div>
      <hr class="soft">
      ${labelledLine(tr('পিতা', 'Father'), orDash(tenant.father))}
      ${labelledLine(tr('মাতা', 'Mother'), orDash(tenant.mother))}
      ${labelledLine(tr('স্বামী/স্ত্রী', 'Spouse'), orDash(tenant.spouse))}
      ${labelledLine(tr('পরিবার', 'Family'), orDash(tenant.familyMembers))}
      ${labelledLine(tr('বর্তমান ঠিকানা', 'Present address'), orDash(tenant.presentAddress))}
      ${labelledLine(tr('স্থায়ী ঠিকানা', 'Permanent address'), orDash(tenant.permanentAddress))}
      ${labelledLine(tr('জরুরি যোগাযোগ', 'Emergency'),
        html`${orDash(tenant.emergencyName)} • ${orDash(tenant.emergencyPhone)} • ${tenant.emergencyRelation}`)}
      ${labelledLine(tr('আগের বাড়িওয়ালা', 'Previous landlord'), orDash(tenant.previousLandlord))}
      ${labelledLine(tr('নোট', 'Note'), orDash(tenant.note))}
    </div>`;
  const gallery = TENANT_DOCUMENTS.filter(([key]) => tenant[key])
    .map(([key, caption]) => html`<div>${viewableImage(tenant[key])}<small>${caption}</small></div>`);
  const right = html`<div class="panel"><h3>${tr('পরিচয়পত্র ও ডকুমেন্ট', 'ID & Documents')}</h3><div class="docGallery">${gallery}</div></div>`;
  modal(tenant.name, html`<div class="grid2">${left}${right}</div>`,
    html`${historyButton('tenants', tenant.id)}${statementButton('tenant', tenant.id)}${registrationButton(tenant.id)}<button class="primary" id="editTenantFromDetail" data-edittenant="${tenant.id}">✏ ${tr('এডিট', 'Edit')}</button>`,
    { refresh: () => tenantDetail(id) });
}

function idTypeIndex(stored) {
  if (typeof stored !== 'string') return 0;
  return stored.includes('জাতীয়') ? 0 : ID_TYPES.indexOf(stored);
}

export function formTenant(id) {
  const tenant = id ? tenantById(id) : undefined;
  noteOpenedRecord('tenants', tenant);
  const value = (name) => (tenant ? tenant[name] : '');
  const drafts = {};
  TENANT_IMAGES.forEach(([key]) => { drafts[key] = (tenant && tenant[key]) || ''; });
  startDraftImages(drafts);
  const section = (bn, en) => html`<div class="sectionTitle">${tr(bn, en)}</div>`;
  const body = html`
    <div class="formgrid">
      ${section('ব্যক্তিগত ও যোগাযোগ তথ্য', 'Personal & Contact Information')}
      ${field('tName', tr('পূর্ণ নাম', 'Full name'), value('name'))}
      ${field('tPhone', tr('মোবাইল নম্বর', 'Phone'), value('phone'))}
      ${field('tAlt', tr('বিকল্প মোবাইল', 'Alternate phone'), value('altPhone'))}
      ${field('tEmail', tr('ই-মেইল', 'Email'), value('email'), 'email')}
      ${field('tGender', tr('লিঙ্গ', 'Gender'), value('gender'))}
      ${field('tDob', tr('জন্মতারিখ', 'Date of birth'), value('dob'), 'date')}
      ${field('tBlood', tr('রক্তের গ্রুপ', 'Blood group'), value('blood'))}
      ${field('tNationality', tr('জাতীয়তা', 'Nationality'), storedOr(value('nationality'), 'বাংলাদেশি'))}
      ${section('পরিবার ও পেশা', 'Family & Profession')}
      ${field('tFather', tr('পিতার নাম', 'Father'), value('father'))}
      ${field('tMother', tr('মাতার নাম', 'Mother'), value('mother'))}
      ${field('tSpouse', tr('স্বামী/স্ত্রীর নাম', 'Spouse'), value('spouse'))}
      ${field('tProfession', tr('পেশা', 'Profession'), value('profession'))}
      ${field('tOrg', tr('প্রতিষ্ঠান/কর্মস্থল', 'Organization'), value('organization'))}
      ${field('tOffice', tr('অফিস ঠিকানা', 'Office address'), value('officeAddress'))}
      ${textArea('tFamily', tr('পরিবারের সদস্যদের নাম/সম্পর্ক', 'Family members / relations'), value('familyMembers'), 'span3')}
      ${section('পরিচয়পত্র', 'Identity Document')}
      ${choiceList('tIdType', tr('পরিচয়পত্রের ধরন', 'ID type'), ID_TYPES.map((text) => [text, text]),
        tenant ? idTypeIndex(tenant.idType) : 0)}
      ${field('tIdNo', tr('পরিচয়পত্র নম্বর', 'ID number'), value('idNo'))}
      <div></div>
      ${section('ঠিকানা ও জরুরি যোগাযোগ', 'Address & Emergency Contact')}
      ${textArea('tPresent', tr('বর্তমান ঠিকানা', 'Present address'), value('presentAddress'), 'span2')}
      ${textArea('tPermanent', tr('স্থায়ী ঠিকানা', 'Permanent address'), value('permanentAddress'))}
      ${field('tEmergencyName', tr('জরুরি ব্যক্তির নাম', 'Emergency contact'), value('emergencyName'))}
      ${field('tEmergencyPhone', tr('জরুরি মোবাইল', 'Emergency phone'), value('emergencyPhone'))}
      ${field('tEmergencyRelation', tr('সম্পর্ক', 'Relation'), value('emergencyRelation'))}
      ${field('tPrevious', tr('আগের বাড়িওয়ালা/যোগাযোগ', 'Previous landlord/contact'), value('previousLandlord'))}
      ${textArea('tNote', tr('নোট', 'Note'), value('note'), 'span2')}
      ${section('ছবি ও পরিচয়পত্রের ফটোকপি', 'Photos & ID Copies')}
      ${TENANT_IMAGES.map(([key, bn, en, capture]) => uploadBox(key, tr(bn, en), value(key), capture, key === 'photo' ? PHOTO_PLACEHOLDER : ''))}
    </div>`;
  modal(tenant ? tr('ভাড়াটিয়া এডিট', 'Edit Tenant') : tr('নতুন ভাড়াটিয়া', 'New Tenant'), body,
    cancelAndSave('saveTenant', tenant ? tr('পরিবর্তন সংরক্ষণ', 'Save changes') : tr('ভাড়াটিয়া সংরক্ষণ', 'Save tenant'), tenant ? tenant.id : ''),
    { onClose: dropDraftImages, state: draftImagesState });
}

// Form fields and the record members they fill, in the record's order.
const TENANT_TEXTS = [
  ['altPhone', 'tAlt'], ['email', 'tEmail'], ['gender', 'tGender'], ['dob', 'tDob'], ['blood', 'tBlood'],
  ['nationality', 'tNationality'], ['idType', 'tIdType'], ['idNo', 'tIdNo'], ['father', 'tFather'],
  ['mother', 'tMother'], ['spouse', 'tSpouse'], ['profession', 'tProfession'], ['organization', 'tOrg'],
  ['officeAddress', 'tOffice'], ['presentAddress', 'tPresent'], ['permanentAddress', 'tPermanent'],
  ['emergencyName', 'tEmergencyName'], ['emergencyPhone', 'tEmergencyPhone'], ['emergencyRelation', 'tEmergencyRelation'],
  ['familyMembers', 'tFamily'], ['previousLandlord', 'tPrevious']
];

const TENANT_INPUTS = { ...Object.fromEntries(TENANT_TEXTS), name: 'tName', phone: 'tPhone', note: 'tNote' };

const NAME_AND_PHONE = ['নাম ও মোবাইল দিন', 'Enter name and phone'];

// Save waits for pictures still being prepared, so none is left out; the button shows that it works.
async function picturesReady(button) {
  if (!draftImagesPending()) return true;
  const label = button.textContent;
  button.disabled = true;
  button.textContent = tr('ছবি প্রস্তুত হচ্ছে...', 'Preparing pictures...');
  await draftImagesReady();
  button.disabled = false;
  button.textContent = label;
  return button.isConnected;
}

async function saveTenant(button) {
  if (!(await picturesReady(button))) return;
  const check = formCheck();
  const name = textIn('tName').trim();
  if (!name) check.note('tName', PROBLEMS.required);
  const phone = check.phone('tPhone');
  const altPhone = check.phone('tAlt', { optional: true });
  const emergencyPhone = check.phone('tEmergencyPhone', { optional: true });
  const dob = check.date('tDob');
  if (!check.passed()) {
    if (!name || !phone) alert(tr(...NAME_AND_PHONE));
    return;
  }
  // Looked up again: another window's save may have replaced the document while the form was open.
  const id = button.dataset.record;
  const tenant = id ? tenantById(id) : undefined;
  const record = { id: tenant ? tenant.id : uid('T'), name, phone };
  TENANT_TEXTS.forEach(([member, input]) => { record[member] = textIn(input); });
  record.dob = dob;
  Object.assign(record, { altPhone, emergencyPhone });
  TENANT_IMAGES.forEach(([key]) => { record[key] = draftImage(key) || ''; });
  record.note = textIn('tNote');
  const edit = editedRecordChange('tenants', record, (whole) => addRecord('tenants', whole), TENANT_INPUTS);
  commit(edit.change);
  edit.tell();
}

export const tenantsWiring = {
  views: { tenants },
  forms: { tenant: () => formTenant() },
  actions: [
    ['data-viewtenant', (button) => tenantDetail(button.dataset.viewtenant)],
    ['data-edittenant', (button) => formTenant(button.dataset.edittenant)],
    ['saveTenant', saveTenant]
  ]
};
