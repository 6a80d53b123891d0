/*
 * The running account of each lease, month by month.
 *
 * Months: from the lease's start month to the current month; a lease whose status is "ended" stops
 * at its move-out month, else at its end month (without a readable date, at the latest month of its
 * own records). A lease that starts after the current month is charged its first month already
 * (rent here is paid in advance). The start month is charged whole, whatever the day the lease
 * starts, and so is the move-out month.
 *
 * Charges of a month: the rent in force that month (the lease's `monthlyRent`, or an earlier rent
 * before a confirmed increase) + `serviceCharge`; plus the tenant's utility bills of that month
 * (electric + gas + water + other of each bill; a bill's own service charge is left out, as the
 * lease's service charge is already charged); plus the `other` charges and minus the `discount`
 * written on the tenant's payments of that month; plus, in the last month of a settled lease, the
 * final charges of its settlement.
 * Payments of a month: the sum of `paid` of every payment of the tenant for that month.
 * Balance: carried forward, previous balance + charges − payments. Below zero it is an advance in
 * the tenant's favour. A settled lease's last month also takes off the deposit and advance held
 * against the balance and adds back what was refunded, so it ends on what is still due.
 *
 * Which records are the lease's: payments and bills carry the tenant's id, the unit and the month,
 * not the lease. A record goes to a lease of its tenant whose months hold the record's month,
 * preferring the lease of the record's unit; a record outside every lease's months goes to the
 * nearest lease of its tenant (again preferring its unit) and counts in that lease's first or last
 * month: a payment for next month is an advance now. A record without a readable month counts in
 * its lease's last month. A payment of a tenant without any lease belongs to no account but still
 * counts in the collections. Amounts that are missing or no number count 0.
 *
 * Example: a lease from 2026-08-20, rent 12000, service 1000; a bill for 2026-09 of electricity
 * 1250, gas 450, water 100, service 1000; payments of 10000 on 2026-09-05 and 9500 on 2026-09-25
 * for 2026-09, one of 14000 for 2026-10 with a discount of 500. In 2026-10 the account reads:
 *   2026-08  charges 13000   paid 0       balance 13000
 *   2026-09  charges 14800   paid 19500   balance  8300
 *   2026-10  charges 12500   paid 14000   balance  6800
 */
import { monthIndex, monthOfDate, monthText } from './months.js';
import { recordAmount } from './values.js';
import { rentByMonth } from './rent-increase.js';

// Stored amounts are nearly always plain numbers; only the rest needs the careful reading.
const amount = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : recordAmount(value));


function groupByTenant(list) {
  const groups = new Map();
  for (const record of list) {
    if (!record || typeof record !== 'object') continue;
    const group = groups.get(record.tenantId);
    if (group) group.push(record);
    else groups.set(record.tenantId, [record]);
  }
  return groups;
}

// The lease's first and last month as month numbers. `records` gives its own records, read only
// when the lease's dates do not tell.
function leaseSpan(lease, current, records) {
  let recordMonths = null;
  const monthsOfRecords = () => {
    if (!recordMonths) recordMonths = records().map((record) => monthIndex(record.month)).filter((m) => m !== null);
    return recordMonths;
  };
  let first = monthOfDate(lease.start);
  if (first === null) first = monthsOfRecords().length ? Math.min(...monthsOfRecords()) : current;
  let last = current;
  if (lease.status === 'ended') {
    const moveOut = monthOfDate(lease.moveOut);
    const end = moveOut !== null ? moveOut : monthOfDate(lease.end);
    last = end !== null ? end : Math.max(first, ...monthsOfRecords());
  }
  return { first, last: Math.max(first, last) };
}

// Distance in months from a span; 0 inside it.
function distance(span, month) {
  if (month === null) return 0;
  if (month < span.first) return span.first - month;
  return month > span.last ? month - span.last : 0;
}

// The tenant's lease a record belongs to: the nearest span, then the record's unit, then stored order.
function leaseOfRecord(record, candidates) {
  const month = monthIndex(record.month);
  let best = null;
  let bestScore = Infinity;
  for (const candidate of candidates) {
    const score = distance(candidate.span, month) * 2 + (candidate.lease.unit === record.unit ? 0 : 1);
    if (score < bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}

// One month of an account; a class, so that thousands of them share one shape.
class MonthLine {
  constructor(index, rent, service) {
    this.month = monthText(index);
    this.rent = rent;
    this.service = service;
    this.utility = 0;
    this.other = 0;
    this.discount = 0;
    this.charges = 0;
    this.final = 0;
    this.paid = 0;
    this.payments = [];
    this.settled = 0;
    this.opening = 0;
    this.balance = 0;
  }
}

// Fills the account's months from its records and carries the balance through them.
function settle(account) {
  const { first, last } = account.span;
  const months = [];
  const rentOf = rentByMonth(account.lease);
  const service = amount(account.lease.serviceCharge);
  for (let index = first; index <= last; index++) months.push(new MonthLine(index, rentOf(index), service));
  const lineOf = (record) => {
    const month = monthIndex(record.month);
    const at = month === null ? months.length - 1 : Math.min(Math.max(month - first, 0), months.length - 1);
    return months[at];
  };
  for (const bill of account.bills) {
    const line = lineOf(bill);
    // The rent form's utility amount of a bill, with unreadable terms counting 0.
    line.utility += amount(bill.electric) + amount(bill.gas) + amount(bill.water) + amount(bill.other);
  }
  for (const payment of account.payments) {
    const line = lineOf(payment);
    line.other += amount(payment.other);
    line.discount += amount(payment.discount);
    line.paid += amount(payment.paid);
    line.payments.push(payment);
  }
  const settlement = account.lease.status === 'ended' ? account.lease.settlement : null;
  if (settlement && typeof settlement === 'object') {
    const line = months[months.length - 1];
    line.final = amount(settlement.finalCharges);
    line.settled = amount(settlement.deposit) + amount(settlement.advance) - amount(settlement.refund);
  }
  let balance = 0;
  for (const line of months) {
    line.opening = balance;
    line.charges = line.rent + line.service + line.utility + line.other - line.discount + line.final;
    balance = balance + line.charges - line.paid - line.settled;
    line.balance = balance;
  }
  return { lease: account.lease, months, balance };
}

/*
 * Every lease's account as of the month `currentMonth` (YYYY-MM), by lease id. One pass over the
 * records, so drawing stays fast with thousands of them.
 */
export function ledger(doc, currentMonth) {
  const current = monthIndex(currentMonth);
  const list = (name) => (doc && Array.isArray(doc[name]) ? doc[name] : []);
  const paymentsBy = groupByTenant(list('payments'));
  const billsBy = groupByTenant(list('utilities'));
  const leasesBy = groupByTenant(list('leases'));
  const accounts = new Map();
  for (const [tenantId, leases] of leasesBy) {
    const payments = paymentsBy.get(tenantId) || [];
    const bills = billsBy.get(tenantId) || [];
    const candidates = leases.map((lease) => {
      const own = leases.length === 1 ? () => payments.concat(bills) : () => [];
      return { lease, span: leaseSpan(lease, current, own), payments: [], bills: [] };
    });
    if (candidates.length === 1) {
      // The common case: every record of the tenant is the one lease's.
      candidates[0].payments = payments;
      candidates[0].bills = bills;
    } else {
      for (const payment of payments) leaseOfRecord(payment, candidates).payments.push(payment);
      for (const bill of bills) leaseOfRecord(bill, candidates).bills.push(bill);
    }
    for (const candidate of candidates) {
      if (!accounts.has(candidate.lease.id)) accounts.set(candidate.lease.id, settle(candidate));
    }
  }
  return accounts;
}

// The account of one lease as of `currentMonth`.
export function leaseAccount(doc, lease, currentMonth) {
  return ledger(doc, currentMonth).get(lease.id);
}

// The account's line of one month, or null outside its months.
export function monthLine(account, month) {
  return account.months.find((line) => line.month === month) || null;
}

/*
 * How far back a balance reaches: the months whose charges are still unpaid, counting back from the
 * last month, oldest first (payments settle the oldest charges first).
 */
export function owedMonths(account) {
  const owed = [];
  let left = account.balance;
  for (let i = account.months.length - 1; i >= 0 && left > 0; i--) {
    owed.unshift(account.months[i].month);
    left -= Math.max(account.months[i].charges, 0);
  }
  return owed;
}

/*
 * What the receipt of one payment shows: the charges it bills, the balance before it and what
 * remains after it. The month's rent, service and utility are billed on the first payment of the
 * month in stored order; other charges and a discount on the payment that carries them. So the
 * last receipt of a month ends on the month's balance. Null when the payment is not the account's.
 */
export function receiptFigures(account, payment) {
  for (const line of account.months) {
    const at = line.payments.indexOf(payment);
    if (at < 0) continue;
    let previous = line.opening;
    for (let i = 0; i <= at; i++) {
      const current = line.payments[i];
      const first = i === 0;
      const charges = {
        rent: first ? line.rent : 0,
        service: first ? line.service : 0,
        utility: first ? line.utility : 0,
        other: amount(current.other),
        discount: amount(current.discount)
      };
      const total = charges.rent + charges.service + charges.utility + charges.other - charges.discount;
      const received = amount(current.paid);
      if (i === at) return { previous, charges, total, received, remaining: previous + total - received };
      previous += total - received;
    }
  }
  return null;
}

// The account holding a payment, or null when it belongs to no lease.
export function accountOfPayment(accounts, payment) {
  for (const account of accounts.values()) {
    if (account.lease.tenantId !== payment.tenantId) continue;
    if (account.months.some((line) => line.payments.includes(payment))) return account;
  }
  return null;
}

// The month an account must run to so that it shows `month`: the later of it and the current one.
export function accountMonth(month, currentMonth) {
  return monthIndex(month) !== null && month > currentMonth ? month : currentMonth;
}

/*
 * What the rent form proposes for a month of a lease's account (run to at least that month). A
 * month not yet billed by a payment gets its charges (rent and service from the lease, the utility
 * from the tenant's first bill of the month, as the form always proposed) and paid = the balance
 * brought forward + those charges; a month already billed by an earlier payment gets no second
 * charge and paid = what is still owed. `previous` is the balance brought into the month. Paid is
 * never proposed below 0.
 */
export function proposedCollection(account, month, charges) {
  const line = account ? monthLine(account, month) : null;
  const previous = line ? line.opening : 0;
  if (line && line.payments.length) {
    return { rent: 0, service: 0, utility: 0, paid: Math.max(0, line.balance), previous, billed: true };
  }
  return { ...charges, paid: Math.max(0, previous + charges.paid), previous, billed: false };
}
