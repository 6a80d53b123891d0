// Figures across all accounts: what is owed, and month by month what was billed, collected and spent.
import { monthLine, unpaidMonths } from './ledger.js';
import { toPaisa } from './money.js';
import { monthIndex, monthOfDate, monthText } from './months.js';

// The accounts with money owed, oldest debt first, each with the months still unpaid (`months`),
// what is unpaid of each (`unpaid`: [{ month, amount }]) and of a balance brought forward (`forward`).
export function duesList(accounts) {
  const dues = [];
  for (const account of accounts.values()) {
    if (account.balance <= 0) continue;
    const unpaid = unpaidMonths(account);
    const forward = account.forward ? account.forward.owed : 0;
    dues.push({ lease: account.lease, balance: account.balance, months: unpaid.map((entry) => entry.month), unpaid, forward });
  }
  // A balance brought forward is older than any month.
  const oldest = (due) => (due.forward > 0 ? '' : due.months[0] || '');
  return dues.sort((a, b) => (oldest(a) < oldest(b) ? -1 : oldest(a) > oldest(b) ? 1 : b.balance - a.balance));
}

// The sum of every balance above zero: an advance of one tenant pays nothing of another's debt.
export function totalOwed(accounts) {
  let total = 0;
  for (const account of accounts.values()) if (account.balance > 0) total += paisa(account.balance);
  return total / 100;
}

// Sums in whole paisa, so that a total is exactly the sum of its rows.
const paisa = toPaisa;

// The month the cash of a payment came in: its date's month, else (no readable date) its rent month.
export function cashMonth(payment) {
  const month = monthOfDate(payment.date);
  if (month !== null) return monthText(month);
  return monthIndex(payment.month) !== null ? payment.month : null;
}

/*
 * Month by month, for the months given (YYYY-MM texts, oldest first): billed, the charges of every
 * account in its rent month; collected, the cash of every payment in the month it came in
 * (`cashMonth`), whether or not its lease is found, advances included; spent, the expenses dated in
 * that month. `rows` holds a row per month; `other` what falls outside them (earlier or later, or
 * without a readable date); `total` the sum of all, so every total is the sum of its rows.
 */
export function monthlyTotals(accounts, payments, expenses, months) {
  const cents = new Map(months.map((month) => [month, { billed: 0, collected: 0, spent: 0 }]));
  const other = { billed: 0, collected: 0, spent: 0 };
  const rowOf = (month) => (month !== null && cents.get(month)) || other;
  for (const account of accounts.values()) {
    for (const line of account.months) rowOf(line.month).billed += paisa(line.charges);
  }
  for (const payment of payments) if (payment) rowOf(cashMonth(payment)).collected += paisa(payment.paid);
  for (const expense of expenses) {
    const month = expense ? monthOfDate(expense.date) : null;
    if (expense) rowOf(month === null ? null : monthText(month)).spent += paisa(expense.amount);
  }
  const taka = (row) => ({ billed: row.billed / 100, collected: row.collected / 100, spent: row.spent / 100 });
  const total = { billed: other.billed, collected: other.collected, spent: other.spent };
  for (const row of cents.values()) for (const key of Object.keys(total)) total[key] += row[key];
  return { rows: months.map((month) => ({ month, ...taka(cents.get(month)) })), other: taka(other), total: taka(total) };
}

// The cash that came in during the month (by the day it was received, `cashMonth`).
export function collectedIn(payments, month) {
  let total = 0;
  for (const payment of payments) if (payment && cashMonth(payment) === month) total += paisa(payment.paid);
  return total / 100;
}

// What the accounts charged for the rent month.
export function billedIn(accounts, month) {
  let total = 0;
  for (const account of accounts.values()) {
    const line = monthLine(account, month);
    if (line) total += paisa(line.charges);
  }
  return total / 100;
}

/*
 * Where a lease stands this month: 'paid' once nothing is owed, 'part' when something came in for
 * this month but not all, else 'due'. A lease without an account owes nothing.
 */
export function rentState(account, month) {
  if (!account || account.balance <= 0) return 'paid';
  const line = monthLine(account, month);
  return line !== null && line.paid > 0 ? 'part' : 'due';
}

const STATE_ORDER = { due: 0, part: 1, paid: 2 };

// The active leases as the dashboard lists them: those owing first, the largest debt first, then
// those that part paid, then the paid ones in stored order.
export function rentStatusRows(leases, accounts, month) {
  const rows = leases.map((lease, order) => {
    const account = accounts.get(lease.id);
    const state = rentState(account, month);
    return { lease, account, state, balance: account ? account.balance : 0, order };
  });
  return rows.sort((a, b) => STATE_ORDER[a.state] - STATE_ORDER[b.state]
    || (a.state === 'paid' ? 0 : b.balance - a.balance) || a.order - b.order);
}
