// The sample data on the page: the note above the dashboard and in the settings while the document
// holds any, and removing all of it after one question (logic/sample-data.js says what goes).
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { numberText } from '../../logic/format.js';
import { holdsSampleData, removeSampleData, sampleFindings } from '../../logic/sample-data.js';
import { currentDoc, documentRevision } from '../../store/document.js';
import { $ } from '../../ui/dom.js';
import { focusViewHeading } from '../../ui/focus.js';
import { commit } from '../../ui/changes.js';

// Worked out once per revision of the document: the dashboard asks on every drawing.
let known = { doc: null, revision: -1, holds: false };

function holdsSample() {
  const doc = currentDoc();
  if (known.doc !== doc || known.revision !== documentRevision()) {
    known = { doc, revision: documentRevision(), holds: holdsSampleData(doc) };
  }
  return known.holds;
}

function removeButton() {
  return html`<button type="button" class="danger" data-action="removeSampleData">${tr('নমুনা তথ্য মুছে ফেলুন', 'Remove sample data')}</button>`;
}

// The note above the dashboard while sample data is there.
export function sampleBanner() {
  if (!holdsSample()) return '';
  return html`
    <div class="notice sampleBanner" id="sampleBanner" role="note">
      <p><b>${tr('এগুলো নমুনা তথ্য', 'This is sample data')}</b> — ${tr('বানানো ভাড়াটিয়া, ইউনিট ও হিসাব, দেখে নেওয়ার জন্য।', 'invented tenants, units and accounts to look around with.')}</p>
      ${removeButton()}
    </div>`;
}

// The settings' panel for it, while sample data is there.
export function samplePanel() {
  if (!holdsSample()) return '';
  return html`
    <div class="panel" id="samplePanel"><h3>${tr('নমুনা তথ্য', 'Sample data')}</h3>
      <p>${tr('নমুনা ভাড়াটিয়া, ইউনিট, চুক্তি, আদায় ও নমুনা ভবন এক ধাপে মুছে যাবে; আপনার নিজের তথ্য থেকে যাবে।',
        'The sample tenants, units, agreements, payments and the sample building go in one step; your own records stay.')}</p>
      <div class="guest-actions">${removeButton()}</div>
    </div>`;
}

function question(findings) {
  const count = numberText(findings.count);
  const own = numberText(findings.own);
  const changed = numberText(findings.changed);
  const linked = numberText(findings.linked);
  const names = findings.buildings.map((name) => `"${name}"`).join(', ');
  const bn = [`সব নমুনা তথ্য মুছে ফেলবেন? নমুনার ${count}টি রেকর্ড${names ? ` ও ভবন ${names}` : ''} একবারে মুছে যাবে`
    + (findings.changed ? ` (এর মধ্যে ${changed}টি এই ডিভাইসে বদলানো হয়েছিল)।` : '।'),
  `আপনার নিজের ${own}টি রেকর্ড থেকে যাবে` + (findings.linked ? `; এর মধ্যে ${linked}টি নমুনার কোনো রেকর্ডের সাথে যুক্ত।` : '।')];
  const en = [`Remove all sample data? Its ${count} records${names ? ` and the building ${names}` : ''} go in one step`
    + (findings.changed ? ` (${changed} of them were changed on this device).` : '.'),
  `Your own ${own} records stay` + (findings.linked ? `; ${linked} of them refer to sample records.` : '.')];
  return tr(bn.join(' '), en.join(' '));
}

function askToRemove() {
  const findings = sampleFindings(currentDoc());
  if (!findings.count) return;
  if (!confirm(question(findings))) return;
  commit((doc) => { removeSampleData(doc); });
  // The pressed button went with the note; the change is said.
  focusViewHeading();
  $('#viewAnnounce').textContent = tr('নমুনা তথ্য মুছে ফেলা হয়েছে।', 'The sample data was removed.');
}

export const sampleDataWiring = {
  actions: [['removeSampleData', askToRemove]]
};
