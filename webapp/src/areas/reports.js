// The reports: the year's figures month by month, each lease's current month and the dues.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { digitsText, money, monthName, monthParts, numberText } from '../logic/format.js';
import { monthKey } from '../logic/dates.js';
import { leaseMonthlyTotal } from '../logic/amounts.js';
import { monthLine } from '../logic/ledger.js';
import { currentDues, shownAccounts } from '../store/accounts.js';
import { listPage, pagedList, pagedOnly } from '../ui/list-controls.js';
import { monthlyTotals } from '../logic/reports.js';
import { monthsEndingWith } from '../logic/months.js';
import { buildingOf, severalBuildings, shownActiveLeases, shownRecords } from '../store/building-choice.js';
import { monthsText } from '../logic/reminders.js';
import { head, statCard, table } from '../ui/builders.js';
import { barChart } from '../ui/bar-chart.js';
import { dueReminderButtons } from './parts/reminder-links.js';
import { leaseTitle, owing, rowline } from './parts/summary-lines.js';

function duesTable(month) {
  const page = listPage('dues', currentDues(month));
  const named = severalBuildings();
  const rows = page.rows.map((due) => html`
    <tr>
      <td>${due.lease.tenant}</td>
      ${named ? html`<td>${buildingOf(due.lease)}</td>` : ''}
      <td>${digitsText(due.lease.unit)}</td>
      <td>${due.forward > 0 ? html`${tr('আগের জের', 'Brought forward')} ${money(due.forward)}${due.months.length ? ' + ' : ''}` : ''}${due.months.length
        ? html`${numberText(due.months.length)} (${monthsText(due.months)})` : ''}</td>
      <td><b>${money(due.balance)}</b></td>
      <td>${dueReminderButtons(due.lease, due.months, due.balance, due.forward)}</td>
    </tr>`);
  return pagedList(page, ['ভাড়াটিয়া, ইউনিট বা চুক্তি নং', 'tenant, unit or agreement no.'],
    table([tr('ভাড়াটিয়া', 'Tenant'), ...(named ? [tr('ভবন', 'Building')] : []), tr('ইউনিট', 'Unit'), tr('বকেয়া মাস', 'Months owed'),
      tr('বকেয়া', 'Owed'), tr('মনে করান', 'Remind')], rows));
}

function monthsRow(label, row, strong) {
  const cell = (value) => (strong ? html`<b>${money(value)}</b>` : money(value));
  return html`
    <tr>
      <td>${strong ? html`<b>${label}</b>` : label}</td>
      <td>${cell(row.billed)}</td>
      <td>${cell(row.collected)}</td>
      <td>${cell(row.spent)}</td>
      <td><b>${money(row.collected - row.spent)}</b></td>
    </tr>`;
}

// The months newest first, then what falls outside them (when anything does) and the total of all.
function monthsTable(totals) {
  const rows = totals.rows.slice().reverse().map((row) => monthsRow(monthName(row.month), row, false));
  const { other } = totals;
  if (other.billed || other.collected || other.spent) {
    rows.push(monthsRow(tr('অন্যান্য সময় (আগের, পরের বা তারিখ ছাড়া)', 'Other dates (earlier, later or undated)'), other, false));
  }
  rows.push(monthsRow(tr('মোট', 'Total'), totals.total, true));
  return table([tr('মাস', 'Month'), tr('বিল (ভাড়ার মাস)', 'Billed (rent month)'), tr('আদায় (জমার তারিখ)', 'Collected (date received)'),
    tr('খরচ', 'Expenses'), tr('আয় − খরচ', 'Income − expenses')], rows);
}

export function reports() {
  const month = monthKey();
  const leases = shownActiveLeases();
  const accounts = shownAccounts(month);
  const payments = shownRecords('payments');
  const expenses = shownRecords('expenses');
  const totals = monthlyTotals(accounts, payments, expenses, monthsEndingWith(month, 12));
  const { collected, spent } = totals.total;
  const cards = [
    statCard('৳', money(collected), tr('মোট আদায়', 'Total collected')),
    statCard('▾', money(spent), tr('মোট খরচ', 'Total expenses')),
    statCard('◈', money(collected - spent), tr('নিট ক্যাশ', 'Net cash')),
    statCard('👤', numberText(shownRecords('tenants').length), tr('ভাড়াটিয়া', 'Tenants')),
    statCard('🏠', numberText(shownRecords('units').length), tr('ইউনিট', 'Units')),
    statCard('!', numberText(owing(leases, accounts)), tr('বর্তমান বকেয়া', 'Current dues'))
  ];
  const page = listPage('monthByLease', leases);
  const lines = page.rows.map((lease) => {
    const account = accounts.get(lease.id);
    const line = account ? monthLine(account, month) : null;
    return rowline(html`${leaseTitle(lease)}<small>${digitsText(lease.agreementNo)} • ${money(leaseMonthlyTotal(lease))}</small>`,
      html`<span>${line && line.payments.length ? money(line.paid) : account && account.balance <= 0 ? tr('পরিশোধিত', 'Paid') : tr('বকেয়া', 'Due')}</span>`);
  });
  return html`
    ${head(tr('রিপোর্ট', 'Reports'), tr('আদায়, খরচ, ভাড়াটিয়া, ইউনিট ও বকেয়ার সারসংক্ষেপ', 'Collection, expense, tenants, units and dues overview'))}
    <div class="cards">${cards}</div>
    <div class="panel"><h3>${tr('এই মাসের হিসাব, ভাড়াটিয়া অনুযায়ী', 'Current month by tenant')}</h3>${pagedOnly(page, lines)}</div>
    <div class="panel"><h3>${tr('বকেয়া তালিকা (পুরনো আগে)', 'Dues (oldest first)')}</h3>${duesTable(month)}</div>
    <div class="panel printable"><h3>${tr('গত ১২ মাস: বিল ও আদায়', 'Last 12 months: billed and collected')}</h3>
      ${barChart(totals.rows.map((row) => {
        const { name, year } = monthParts(row.month);
        return { label: name, year, values: [row.billed, row.collected] };
      }),
        [tr('বিল', 'Billed'), tr('আদায়', 'Collected')])}
      ${monthsTable(totals)}
    </div>`;
}

export const reportsWiring = { views: { reports } };
