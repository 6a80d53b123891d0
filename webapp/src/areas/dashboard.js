// The dashboard: figures of the document, the month's rent status of each lease and its dues.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { dateText, money, numberText, statusClass, statusLabel } from '../logic/format.js';
import { monthKey, today } from '../logic/dates.js';
import { leaseMonthlyTotal } from '../logic/amounts.js';
import { owedMonths } from '../logic/ledger.js';
import { currentRentStatus, shownAccounts } from '../store/accounts.js';
import { listPage, pagedList } from '../ui/list-controls.js';
import { billedIn, collectedIn, totalOwed } from '../logic/reports.js';
import { shownActiveLeases, shownRecords } from '../store/building-choice.js';
import { head, statCard } from '../ui/builders.js';
import { navCounters } from '../ui/shell.js';
import { increasesPanel } from './parts/rent-increase.js';
import { startMissingPanel } from './parts/lease-start.js';
import { dueReminderButtons } from './parts/reminder-links.js';
import { sampleBanner } from './parts/sample-data.js';
import { conflictsPanel } from './parts/conflicts.js';
import { leaseTitle, owing, rowline } from './parts/summary-lines.js';

const forwardOwed = (account) => (account && account.forward ? account.forward.owed : 0);

function stateBadge(row) {
  if (row.state === 'paid') return html`<span class="badge ok">${tr('পরিশোধিত', 'Paid')}</span>`;
  return html`<span class="badge ${statusClass(row.state)}">${statusLabel(row.state)} • ${money(row.balance)}</span>`;
}

// The month's rent status, owing first, a page at a time with its search and filter.
function rentStatusList(month) {
  const page = listPage('rentStatus', currentRentStatus(month));
  const lines = page.rows.map((row) => rowline(
    html`${leaseTitle(row.lease)}<small>${tr('মাসিক', 'Monthly')}: ${money(leaseMonthlyTotal(row.lease))}</small>${row.state === 'paid'
      ? '' : dueReminderButtons(row.lease, owedMonths(row.account), row.balance, forwardOwed(row.account))}`,
    stateBadge(row)));
  const empty = page.rows.length === 0 ? html`<p class="listEmpty">${tr('কোনো তথ্য নেই', 'No data')}</p>` : '';
  return pagedList(page, ['ভাড়াটিয়া, ইউনিট বা চুক্তি নং', 'tenant, unit or agreement no.'], html`${lines}${empty}`);
}

export function dashboard() {
  const month = monthKey();
  const day = today();
  const units = shownRecords('units');
  const leases = shownActiveLeases();
  const accounts = shownAccounts(month);
  const cards = [
    statCard('🏠', numberText(units.length), tr('মোট ইউনিট', 'Total units')),
    statCard('🔑', numberText(units.filter((unit) => unit.status === 'occupied').length), tr('ভাড়াকৃত', 'Occupied')),
    statCard('✓', numberText(units.filter((unit) => unit.status === 'available').length), tr('খালি ইউনিট', 'Available')),
    statCard('👤', numberText(shownRecords('tenants').length), tr('ভাড়াটিয়া', 'Tenants')),
    statCard('৳', money(collectedIn(shownRecords('payments'), month)), tr('এই মাসে আদায় (জমার তারিখ অনুযায়ী)', 'Collected this month (by date received)')),
    statCard('≡', money(billedIn(accounts, month)), tr('এই মাসের বিল (ভাড়ার মাস অনুযায়ী)', 'Billed for this month (by rent month)')),
    statCard('!', numberText(owing(leases, accounts)), tr('এই মাসে বকেয়া', 'Unpaid this month')),
    statCard('∑', money(totalOwed(accounts)), tr('মোট বকেয়া (আগের মাসসহ)', 'Total owed (earlier months included)'))
  ];
  const snapshot = [
    [tr('সক্রিয় চুক্তি', 'Active leases'), tr('বর্তমান ভাড়ার চুক্তি', 'Current rental agreements'), leases.length],
    [tr('মেরামত বাকি', 'Open maintenance'), tr('অসম্পন্ন কাজ', 'Pending jobs'), navCounters().maintenance],
    [tr('আজকের ভিজিটর', 'Visitors today'), dateText(day), shownRecords('visitors').filter((entry) => entry.date === day).length]
  ].map(([label, sub, figure]) => rowline(html`<b>${label}</b><small>${sub}</small>`, html`<span class="metric">${numberText(figure)}</span>`));
  return html`
    ${head(tr('ড্যাশবোর্ড', 'Dashboard'), tr('বাড়ি, ভাড়াটিয়া, মাসিক ভাড়া ও বকেয়ার সারসংক্ষেপ', 'Overview of properties, tenants, monthly rent and dues'))}
    ${sampleBanner()}
    ${conflictsPanel()}
    <div class="cards">${cards}</div>
    ${startMissingPanel()}
    <div class="grid2">
      <div class="panel"><h3>${tr('এই মাসের ভাড়া অবস্থা', 'Current month rent status')}</h3>${rentStatusList(month)}</div>
      <div class="panel"><h3>${tr('এক নজরে', 'Operational snapshot')}</h3>${snapshot}</div>
    </div>
    ${increasesPanel()}`;
}

export const dashboardWiring = { views: { dashboard } };
