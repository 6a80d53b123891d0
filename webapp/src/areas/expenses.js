// The landlord's expenses: the list and the expense form.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText, money } from '../logic/format.js';
import { uid } from '../logic/ids.js';
import { today } from '../logic/dates.js';
import { EXPENSE_METHODS, methodText } from '../logic/payment-methods.js';
import { shownNewestFirst } from '../store/building-choice.js';
import { textIn } from '../ui/dom.js';
import { formCheck } from '../ui/form-check.js';
import { addBtn, choiceCell, choiceOption, delBtn, field, head, table } from '../ui/builders.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { keepRecord, recordForm } from './parts/record-form.js';
import { buildingCell, buildingMember } from './parts/building-field.js';

export function expenses() {
  const page = listPage('expenses', shownNewestFirst('expenses'));
  const rows = page.rows.map((expense) => html`
    <tr>
      <td>${dateText(expense.date)}</td><td>${expense.category}</td><td>${expense.description}</td>
      <td><b>${money(expense.amount)}</b></td><td>${methodText(expense.method)}</td><td>${expense.note}</td>
      <td>${delBtn('expenses', expense.id)}</td>
    </tr>`);
  return html`
    ${head(tr('খরচ', 'Expenses'),
      tr('বাড়ির মেরামত, ইউটিলিটি, কর্মচারী ও অন্যান্য খরচ', 'Property maintenance, utilities, staff and other expenses'),
      addBtn('expense', tr('খরচ যোগ করুন', 'Add expense')))}
    ${pagedList(page, ['ধরন, বিবরণ বা নোট', 'category, description or note'],
      table([tr('তারিখ', 'Date'), tr('ধরন', 'Category'), tr('বিবরণ', 'Description'), tr('টাকা', 'Amount'),
        tr('পদ্ধতি', 'Method'), tr('নোট', 'Note'), tr('কার্যক্রম', 'Action')], rows))}`;
}

export function formExpense() {
  recordForm(tr('খরচ যোগ করুন', 'Add Expense'), [
    field('exDate', tr('তারিখ', 'Date'), today(), 'date'),
    field('exCat', tr('ধরন', 'Category'), 'মেরামত'),
    field('exDesc', tr('বিবরণ', 'Description'), ''),
    field('exAmount', tr('টাকা', 'Amount'), 0, 'number'),
    choiceCell('exMethod', tr('পদ্ধতি', 'Method'), EXPENSE_METHODS.map((method) => choiceOption(method, methodText(method)))),
    field('exNote', tr('নোট', 'Note'), ''),
    buildingCell('exProperty')
  ], 'saveExpense');
}

function saveExpense() {
  const check = formCheck();
  const amount = check.amount('exAmount');
  const date = check.date('exDate');
  if (!check.passed()) return;
  keepRecord('expenses', {
    id: uid('EX'), date, category: textIn('exCat'), description: textIn('exDesc'),
    amount, method: textIn('exMethod'), note: textIn('exNote'), ...buildingMember('exProperty')
  });
}

export const expensesWiring = {
  views: { expenses },
  forms: { expense: formExpense },
  actions: [['saveExpense', saveExpense]]
};
