// Maintenance jobs of the units: the list, the new-job form and turning a job done or open.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText, digitsText, money } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { today } from '../logic/dates.js';
import { recordById, records } from '../store/document.js';
import { shownNewestFirst } from '../store/building-choice.js';
import { textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { addBtn, badge, choiceCell, delBtn, field, head, notesCell, table } from '../ui/builders.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { commit } from '../ui/changes.js';
import { pickedUnit, unitLink, unitOptions } from './parts/unit-choice.js';
import { keepRecord, recordForm } from './parts/record-form.js';

export function maintenance() {
  const page = listPage('maintenance', shownNewestFirst('maintenance'));
  const rows = page.rows.map((job) => html`
    <tr>
      <td>${dateText(job.date)}</td><td><b>${digitsText(job.unit)}</b></td><td>${job.category}</td><td>${job.issue}</td>
      <td>${money(job.cost)}</td><td>${job.assigned}</td><td>${badge(job.status)}</td>
      <td><button class="ghost mini" data-maint="${job.id}">${tr('অবস্থা বদল', 'Toggle')}</button> ${delBtn('maintenance', job.id)}</td>
    </tr>`);
  return html`
    ${head(tr('মেরামত ও রক্ষণাবেক্ষণ', 'Maintenance'),
      tr('ইউনিটভিত্তিক অভিযোগ, কাজ, খরচ ও দায়িত্বপ্রাপ্ত ব্যক্তি', 'Unit issues, jobs, cost and assigned person'),
      addBtn('maintenance', tr('নতুন কাজ', 'New job')))}
    ${pagedList(page, ['ইউনিট, ধরন, কাজ বা দায়িত্বপ্রাপ্ত', 'unit, category, task or assignee'],
      table([tr('তারিখ', 'Date'), tr('ইউনিট', 'Unit'), tr('ধরন', 'Category'), tr('সমস্যা/কাজ', 'Issue / Task'),
        tr('খরচ', 'Cost'), tr('দায়িত্ব', 'Assigned'), tr('অবস্থা', 'Status'), tr('কার্যক্রম', 'Action')], rows))}`;
}

export function formMaintenance() {
  recordForm(tr('নতুন মেরামত কাজ', 'New Maintenance Job'), [
    field('mDate', tr('তারিখ', 'Date'), today(), 'date'),
    choiceCell('mUnit', tr('ইউনিট', 'Unit'), unitOptions(records('units'), (unit) => digitsText(unit.unit))),
    field('mCat', tr('ধরন', 'Category'), 'প্লাম্বিং'),
    field('mIssue', tr('সমস্যা/কাজ', 'Issue / Task'), ''),
    field('mCost', tr('খরচ', 'Cost'), 0, 'number'),
    field('mAssigned', tr('দায়িত্বপ্রাপ্ত', 'Assigned to'), ''),
    notesCell('mNote', tr('নোট', 'Note'))
  ], 'saveMaint');
}

function saveMaintenance() {
  const check = formCheck();
  const cost = check.amount('mCost');
  const date = check.date('mDate');
  if (!check.passed()) return;
  const unit = textIn('mUnit') === '' ? undefined : pickedUnit('mUnit');
  keepRecord('maintenance', {
    id: uid('M'), date, unit: textIn('mUnit'), ...unitLink(unit), category: textIn('mCat'),
    issue: textIn('mIssue'), cost, status: 'open',
    assigned: textIn('mAssigned'), note: textIn('mNote')
  });
}

function toggleMaintenance(id) {
  const job = recordById('maintenance', id);
  if (!job) return;
  // The status this window showed is the one turned, even if another window turned it meanwhile.
  const next = job.status === 'done' ? 'open' : 'done';
  commit(() => {
    const stored = recordById('maintenance', id);
    if (stored) stored.status = next;
  });
}

export const maintenanceWiring = {
  views: { maintenance },
  forms: { maintenance: formMaintenance },
  actions: [
    ['saveMaint', saveMaintenance],
    ['data-maint', (button) => toggleMaintenance(button.dataset.maint)]
  ]
};
