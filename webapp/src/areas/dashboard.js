// The dashboard and the reports: figures of the document and this month's dues.
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { money } from '../logic/format.js';
import { recordAmount, sumOf } from '../logic/values.js';
import { monthKey, today } from '../logic/dates.js';
import { leaseMonthlyTotal } from '../logic/amounts.js';
import { dueCount, isDue, monthPaymentsByTenant } from '../logic/dues.js';
import { activeLeases, records } from '../store/document.js';
import { head, statCard } from '../ui/builders.js';
import { navCounters, registerView } from '../ui/shell.js';

function leaseTitle(lease) {
  return html`<b>${lease.tenant} • ${lease.unit}</b>`;
}

function rowline(left, right) {
  return html`<div class="rowline"><div>${left}</div>${right}</div>`;
}

export function dashboard() {
  const month = monthKey();
  const day = today();
  const units = records('units');
  const leases = activeLeases();
  const paidBy = monthPaymentsByTenant(records('payments'), month);
  const collected = sumOf(records('payments').filter((payment) => payment.month === month), 'paid');
  const cards = [
    statCard('🏠', String(units.length), tr('মোট ইউনিট', 'Total units')),
    statCard('🔑', String(units.filter((unit) => unit.status === 'occupied').length), tr('ভাড়াকৃত', 'Occupied')),
    statCard('✓', String(units.filter((unit) => unit.status === 'available').length), tr('খালি ইউনিট', 'Available')),
    statCard('👤', String(records('tenants').length), tr('ভাড়াটিয়া', 'Tenants')),
    statCard('৳', money(collected), tr('এই মাসে আদায়', 'Collected this month')),
    statCard('!', String(dueCount(leases, paidBy)), tr('এই মাসে বকেয়া', 'Unpaid this month'))
  ];
  const rentLines = leases.map((lease) => rowline(
    html`${leaseTitle(lease)}<small>${tr('মাসিক', 'Monthly')}: ${money(leaseMonthlyTotal(lease))}</small>`,
    isDue(lease, paidBy)
      ? html`<span class="badge warn">${tr('বকেয়া', 'Due')}</span>`
      : html`<span class="badge ok">${tr('পরিশোধ', 'Paid')}</span>`));
  const snapshot = [
    [tr('সক্রিয় চুক্তি', 'Active leases'), tr('বর্তমান ভাড়ার চুক্তি', 'Current rental agreements'), leases.length],
    [tr('মেরামত বাকি', 'Open maintenance'), tr('অসম্পন্ন কাজ', 'Pending jobs'), navCounters().maintenance],
    [tr('আজকের ভিজিটর', 'Visitors today'), day, records('visitors').filter((entry) => entry.date === day).length]
  ].map(([label, sub, figure]) => rowline(html`<b>${label}</b><small>${sub}</small>`, html`<span class="metric">${figure}</span>`));
  return html`
    ${head(tr('ড্যাশবোর্ড', 'Dashboard'), tr('বাড়ি, ভাড়াটিয়া, মাসিক ভাড়া ও বকেয়ার সারসংক্ষেপ', 'Overview of properties, tenants, monthly rent and dues'))}
    <div class="cards">${cards}</div>
    <div class="grid2">
      <div class="panel"><h3>${tr('এই মাসের ভাড়া অবস্থা', 'Current month rent status')}</h3>${rentLines}</div>
      <div class="panel"><h3>${tr('গুরুত্বপূর্ণ অবস্থা', 'Operational snapshot')}</h3>${snapshot}</div>
    </div>`;
}

export function reports() {
  const leases = activeLeases();
  const paidBy = monthPaymentsByTenant(records('payments'), monthKey());
  const collected = sumOf(records('payments'), 'paid');
  const spent = sumOf(records('expenses'), 'amount');
  const cards = [
    statCard('৳', money(collected), tr('মোট আদায়', 'Total collected')),
    statCard('▾', money(spent), tr('মোট খরচ', 'Total expenses')),
    statCard('◈', money(collected - spent), tr('নিট ক্যাশ', 'Net cash')),
    statCard('👤', String(records('tenants').length), tr('ভাড়াটিয়া', 'Tenants')),
    statCard('🏠', String(records('units').length), tr('ইউনিট', 'Units')),
    statCard('!', String(dueCount(leases, paidBy)), tr('বর্তমান বকেয়া', 'Current dues'))
  ];
  const lines = leases.map((lease) => {
    const payment = paidBy.get(lease.tenantId);
    return rowline(html`${leaseTitle(lease)}<small>${lease.agreementNo} • ${money(leaseMonthlyTotal(lease))}</small>`,
      html`<span>${payment ? money(recordAmount(payment.paid)) : tr('বকেয়া', 'Due')}</span>`);
  });
  return html`
    ${head(tr('রিপোর্ট', 'Reports'), tr('আদায়, খরচ, ভাড়াটিয়া, ইউনিট ও বকেয়ার সারসংক্ষেপ', 'Collection, expense, tenants, units and dues overview'))}
    <div class="cards">${cards}</div>
    <div class="panel"><h3>${tr('ভাড়াটিয়া অনুযায়ী বর্তমান মাস', 'Current month by tenant')}</h3>${lines}</div>`;
}

registerView('dashboard', dashboard);
registerView('reports', reports);
