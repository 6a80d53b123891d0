// Figures across all accounts: what is owed, and month by month what was billed, collected and spent.
import { monthLine, owedMonths } from './ledger.js';
import { recordAmount as amount } from './values.js';
import { monthOfDate, monthText } from './months.js';

// The accounts with money owed, oldest debt first, each with the months it reaches back over.
export function duesList(accounts) {
  const dues = [];
  for (const account of accounts.values()) {
    if (account.balance > 0) dues.push({ lease: account.lease, balance: account.balance, months: owedMonths(account) });
  }
  return dues.sort((a, b) => (a.months[0] < b.months[0] ? -1 : a.months[0] > b.months[0] ? 1 : b.balance - a.balance));
}

// The sum of every balance above zero: an advance of one tenant pays nothing of another's debt.
export function totalOwed(accounts) {
  let total = 0;
  for (const account of accounts.values()) if (account.balance > 0) total += account.balance;
  return total;
}

/*
 * For each of the months (YYYY-MM texts): billed, the charges of every account in that month;
 * collected, every payment for that rent month, whether or not its lease is found; spent, the
 * expenses dated in that month.
 */
export function monthlyTotals(accounts, payments, expenses, months) {
  const rows = new Map(months.map((month) => [month, { month, billed: 0, collected: 0, spent: 0 }]));
  for (const account of accounts.values()) {
    for (const line of account.months) {
      const row = rows.get(line.month);
      if (row) row.billed += line.charges;
    }
  }
  for (const payment of payments) {
    const row = payment && rows.get(payment.month);
    if (row) row.collected += amount(payment.paid);
  }
  for (const expense of expenses) {
    const month = expense ? monthOfDate(expense.date) : null;
    const row = month === null ? null : rows.get(monthText(month));
    if (row) row.spent += amount(expense.amount);
  }
  return months.map((month) => rows.get(month));
}

// The sum of `paid` of every payment for the rent month.
export function collectedIn(payments, month) {
  let total = 0;
  for (const payment of payments) if (payment && payment.month === month) total += amount(payment.paid);
  return total;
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
