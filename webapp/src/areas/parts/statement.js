// A tenant's statement: each month of a lease with its charges, the payments made for it and the
// running balance. It prints alone on white, like the receipt.
import { html } from '../../logic/html.js';
import { paperHead } from './paper-head.js';
import { tr } from '../../logic/language.js';
import { dateText, digitsText, money, monthName } from '../../logic/format.js';
import { monthKey, today } from '../../logic/dates.js';
import { currentAccounts } from '../../store/accounts.js';
import { unpaidMonths } from '../../logic/ledger.js';
import { buildingOf, severalBuildings } from '../../store/building-choice.js';
import { recordById, records } from '../../store/document.js';
import { modal } from '../../ui/dialog.js';
import { downloadCsv, downloadXlsx } from '../../ui/list-export.js';
import { statementSheet } from '../../logic/export-columns.js';
import { fileNamePart } from '../../logic/csv.js';
import { receiptNumber } from '../../logic/receipt-serials.js';
import { methodText } from '../../logic/payment-methods.js';

// A payment listed under another month than the one it names (an advance, or a month outside the
// lease) says which it names.
function paymentNote(payment, line) {
  const named = payment.month && payment.month !== line.month
    ? html` • ${tr(`${monthName(payment.month)}-এর জন্য`, `for ${monthName(payment.month)}`)}` : '';
  return html`<div>${dateText(payment.date)} • ${tr('রসিদ', 'Receipt')} ${digitsText(receiptNumber(payment))} • ${methodText(payment.method)}${named} • <b>${money(payment.paid)}</b></div>`;
}

// The deposit and advance kept against the balance when the lease was settled, less any refund.
function settledNote(settled) {
  return html`<div>${tr('জামানত ও অগ্রিম থেকে সমন্বয়', 'Settled from deposit and advance')} • <b>${money(settled)}</b></div>`;
}

function balanceCell(balance) {
  return balance < 0 ? html`${money(-balance)} ${tr('অগ্রিম', 'advance')}` : money(balance);
}

function leaseSection(account) {
  const { lease } = account;
  const rows = account.months.map((line) => html`
    <tr>
      <td>${monthName(line.month)}</td>
      <td>${money(line.rent + line.service)}</td>
      <td>${money(line.utility)}</td>
      <td>${money(line.other - line.discount + line.final)}</td>
      <td><b>${money(line.charges)}</b></td>
      <td>${line.payments.map((payment) => paymentNote(payment, line))}${line.settled ? settledNote(line.settled) : ''}</td>
      <td>${line.owed > 0 ? money(line.owed) : ''}</td>
      <td><b>${balanceCell(line.balance)}</b></td>
    </tr>`);
  const { forward } = account;
  const forwardRow = forward ? html`
    <tr class="forwardRow">
      <td>${tr('আগের জের', 'Brought forward')}${forward.date ? html` (${dateText(forward.date)})` : ''}</td>
      <td></td><td></td><td></td>
      <td><b>${money(forward.amount)}</b></td>
      <td>${forward.note}</td>
      <td>${forward.owed > 0 ? money(forward.owed) : ''}</td>
      <td><b>${balanceCell(forward.amount)}</b></td>
    </tr>` : '';
  const unpaid = unpaidMonths(account);
  const building = severalBuildings() ? buildingOf(lease) : '';
  return html`
    <section class="statementLease">
      <h4>${digitsText(lease.agreementNo)} • ${lease.tenant} •${building ? html` ${building} •` : ''} ${digitsText(lease.unit)} • ${dateText(lease.start)} → ${lease.end ? dateText(lease.end) : '—'}</h4>
      <table>
        <thead><tr>
          <th>${tr('মাস', 'Month')}</th><th>${tr('ভাড়া + সার্ভিস', 'Rent + service')}</th><th>${tr('ইউটিলিটি', 'Utility')}</th>
          <th>${tr('অন্যান্য − ছাড়', 'Other − discount')}</th><th>${tr('মোট বিল', 'Total bill')}</th>
          <th>${tr('পরিশোধ (তারিখ • রসিদ • পদ্ধতি)', 'Payments (date • receipt • method)')}</th><th>${tr('এই মাসের বাকি', 'Unpaid of the month')}</th><th>${tr('স্থিতি', 'Balance')}</th>
        </tr></thead>
        <tbody>${forwardRow}${rows}</tbody>
      </table>
      <p class="statementTotal">${tr('বর্তমান স্থিতি', 'Balance now')}: <b>${balanceCell(account.balance)}</b></p>
      ${unpaid.length || (forward && forward.owed > 0) ? html`<p class="statementTotal">${tr('বাকি', 'Unpaid')}: ${forward && forward.owed > 0
        ? html`${tr('আগের জের', 'brought forward')} (${money(forward.owed)})${unpaid.length ? ', ' : ''}` : ''}${unpaid.map((entry, i) => html`${i ? ', ' : ''}${monthName(entry.month)} (${money(entry.amount)})`)}</p>` : ''}
    </section>`;
}

// The accounts of the leases given, each running to this month.
function statementAccounts(leases) {
  const accounts = currentAccounts(monthKey());
  return leases.map((lease) => accounts.get(lease.id)).filter(Boolean);
}

// The statement of the leases given; `kind` and `id` name the tenant's or the lease's record, from
// which its CSV and Excel downloads take them again.
function openStatement(leases, refresh, kind, id) {
  const sections = statementAccounts(leases).map(leaseSection);
  modal(tr('ভাড়ার বিবরণী', 'Rent Statement'), html`
    <div class="statement printable">
      <div class="receiptHead">
        ${paperHead(leases[0])}
        <div class="receiptTitle"><h3>${tr('ভাড়ার বিবরণী', 'RENT STATEMENT')}</h3><p>${tr('তারিখ', 'Date')}: ${dateText(today())}</p></div>
      </div>
      ${sections.length ? sections : html`<p>${tr('কোনো চুক্তি নেই', 'No agreement')}</p>`}
    </div>`,
  html`<button class="ghost" id="statementCsv" data-statementcsv="${kind}" data-record="${id}"
      title="${tr('এই বিবরণীর প্রতিটি মাস CSV ফাইলে (Excel/LibreOffice)', 'Every month of this statement as a CSV file (Excel/LibreOffice)')}">⬇ CSV</button>
    <button class="ghost" id="statementXlsx" data-statementxlsx="${kind}" data-record="${id}"
      title="${tr('এই বিবরণীর প্রতিটি মাস Excel ফাইলে (.xlsx)', 'Every month of this statement as an Excel workbook (.xlsx)')}">⬇ Excel</button>
    <button class="primary" id="printStatement" data-action="printReceipt">🖨 ${tr('প্রিন্ট', 'Print')}</button>`,
  { refresh });
}

const tenantLeases = (id) => records('leases').filter((lease) => lease.tenantId === id);

export function leaseStatement(id) {
  const lease = recordById('leases', id);
  if (lease) openStatement([lease], () => leaseStatement(id), 'lease', id);
}

export function tenantStatement(id) {
  openStatement(tenantLeases(id), () => tenantStatement(id), 'tenant', id);
}

// The file of a statement as it stands now, named after the agreement or the tenant's record:
// `kind` 'lease' or 'tenant' and the record's id.
function statementFile(kind, id) {
  const lease = kind === 'lease' ? recordById('leases', id) : null;
  const leases = kind === 'lease' ? (lease ? [lease] : []) : tenantLeases(id);
  const name = (lease && fileNamePart(lease.agreementNo)) || fileNamePart(id);
  return {
    what: name ? `statement-${name}` : 'statement',
    sheet: statementSheet(statementAccounts(leases), severalBuildings() ? buildingOf : null)
  };
}

function statementCsv(button) {
  const { what, sheet } = statementFile(button.dataset.statementcsv, button.dataset.record);
  downloadCsv(what, sheet.rows);
}

function statementXlsx(button) {
  const { what, sheet } = statementFile(button.dataset.statementxlsx, button.dataset.record);
  downloadXlsx(what, sheet);
}

// The statement buttons of the tenant's and the lease's detail windows.
export function statementButton(kind, id) {
  return kind === 'tenant'
    ? html`<button class="ghost" id="tenantStatement" data-statementtenant="${id}">📄 ${tr('বিবরণী', 'Statement')}</button>`
    : html`<button class="ghost" id="leaseStatement" data-statementlease="${id}">📄 ${tr('বিবরণী', 'Statement')}</button>`;
}

export const statementWiring = {
  actions: [
    ['data-statementtenant', (button) => tenantStatement(button.dataset.statementtenant)],
    ['data-statementlease', (button) => leaseStatement(button.dataset.statementlease)],
    ['data-statementcsv', statementCsv],
    ['data-statementxlsx', statementXlsx]
  ]
};
