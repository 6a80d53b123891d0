/*
 * The running account of each lease, month by month.
 *
 * Months: from the lease's start month to the current month; a lease whose status is "ended" stops
 * at its move-out month, else at its end month (without a readable date, at the latest month of its
 * own records). A lease that starts after the current month is charged its first month already
 * (rent here is paid in advance). The start month is charged whole, whatever the day the lease
 * starts, and so is the move-out month. A lease without a readable start date counts from the
 * first month of its own records (the current month when it has none).
 *
 * Brought forward: a tenant who lived there before the landlord kept accounts here starts with an
 * opening balance, the lease's `opening` { amount, date, note }: owed as of the date (below zero, an
 * advance held). The account then counts from the month of that date (or the start month, when
 * later); the amount stands before the first month as its own line, is settled first of all
 * debts, uses no receipt serial and counts in no month's collections.
 *
 * Charges of a month: the rent in force that month (the lease's `monthlyRent`, or an earlier rent
 * before a confirmed increase) + the service charge: the lease's `serviceCharge`, unless a utility
 * bill of the month names a service charge of its own, which is then charged instead (the first
 * such bill in stored order; never both); plus the tenant's utility bills of that month
 * (electric + gas + water + other of each bill); plus the `other` charges and minus the `discount`
 * written on the tenant's payments of that month; plus, in the last month of a settled lease, the
 * final charges of its settlement.
 * Payments of a month: the sum of `paid` of every payment of the tenant for that month.
 * Balance: carried forward, previous balance + charges − payments. Below zero it is an advance in
 * the tenant's favour. A settled lease's last month also takes off the deposit and advance held
 * against the balance and adds back what was refunded, so it ends on what is still due.
 *
 * Which months are still unpaid: payments are taken in stored order. A payment first pays what is
 * still owed of the month it names; what it pays beyond that settles the oldest month still owed,
 * then later months; what is left once every month is paid is an advance, which settles months as
 * they are charged. A month whose charges are below zero and the deposit and advance kept by a
 * settlement are credits of the same kind. An amount brought forward is owed before every month. So
 * what is still unpaid (`owed` of each line and of the amount brought forward) adds up to the
 * balance whenever something is owed.
 *
 * Which records are the lease's: payments and bills carry the tenant's id, the unit and the month,
 * not the lease. A record that names its unit's id (`unitId`) goes to a lease of that unit when the
 * tenant has one; among the tenant's leases left, it goes to one whose months hold the record's
 * month, preferring the lease of the record's unit code; a record outside every lease's months goes
 * to the nearest lease of its tenant (again preferring its unit) and counts in that lease's first or
 * last month: a payment for next month is an advance now. A record without a readable month counts
 * in its lease's last month. A payment of a tenant without any lease belongs to no account but
 * still counts in the collections. Amounts that are missing or no number count 0. Every sum is
 * made in whole paisa, so no balance carries a rounding residue.
 *
 * Example: a lease from 2026-08-20, rent 12000, service 1000; a bill for 2026-09 of electricity
 * 1250, gas 450, water 100, service 1000; payments of 10000 on 2026-09-05 and 9500 on 2026-09-25
 * for 2026-09, one of 14000 for 2026-10 with a discount of 500. In 2026-10 the account reads:
 *   2026-08  charges 13000   paid 0       balance 13000   unpaid  6800
 *   2026-09  charges 14800   paid 19500   balance  8300   unpaid     0
 *   2026-10  charges 12500   paid 14000   balance  6800   unpaid     0
 * The September payments pay September first and their 4700 beyond it goes to August; October's
 * 14000 pays October's 12500 and 1500 more of August: 6800 of August is still unpaid.
 */
import { monthIndex, monthOfDate, monthText } from './months.js';
import { fromPaisa, toPaisa } from './money.js';
import { rentByMonth } from './rent-increase.js';

const paisa = toPaisa;
const taka = fromPaisa;

// A bill names a service charge of its own when its `service` holds a readable number.
function namedService(bill) {
  const value = bill.service;
  if (value === undefined || value === null || value === '') return null;
  return Number.isFinite(Number(value)) ? toPaisa(value) : null;
}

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

// The opening balance a lease brings in, in paisa, with its month; null when it has none.
// An opening of 0 with a date still says from when the account counts (a tenant paid up to then).
export function openingOf(lease) {
  const opening = lease && lease.opening;
  if (!opening || typeof opening !== 'object') return null;
  const amount = paisa(opening.amount);
  const month = monthOfDate(opening.date);
  if (amount === 0 && month === null) return null;
  return { amount, month, date: opening.date, note: typeof opening.note === 'string' ? opening.note : '' };
}

const hasUnitId = (record) => typeof record.unitId === 'string' && record.unitId !== '';

// Whether a record was made for the lease's unit: by the unit's id where both carry it, else by code.
export function sameUnit(record, lease) {
  return hasUnitId(record) && hasUnitId(lease) ? record.unitId === lease.unitId : record.unit === lease.unit;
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
  const opening = openingOf(lease);
  if (opening && opening.month !== null) first = first === null ? opening.month : Math.max(first, opening.month);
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

// The tenant's lease a record belongs to: a lease of the unit it names by id, then the nearest
// span, then the record's unit code, then stored order.
function leaseOfRecord(record, candidates) {
  let choices = candidates;
  if (hasUnitId(record)) {
    const ofUnit = candidates.filter((candidate) => candidate.lease.unitId === record.unitId);
    if (ofUnit.length) choices = ofUnit;
  }
  const month = monthIndex(record.month);
  let best = null;
  let bestScore = Infinity;
  for (const candidate of choices) {
    const score = distance(candidate.span, month) * 2 + (candidate.lease.unit === record.unit ? 0 : 1);
    if (score < bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}

// One month of an account; a class, so that thousands of them share one shape. Amounts in taka.
class MonthLine {
  constructor(index, rent, service) {
    this.month = monthText(index);
    this.rent = rent;
    this.service = service;
    // Where the service charge comes from: 'lease', or 'bill' when a bill of the month names one.
    this.serviceFrom = 'lease';
    this.bills = 0;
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
    // What of this month's charges no payment has settled yet.
    this.owed = 0;
  }
}

// Which month's charges each payment and credit settles, by the rule above; sets each line's `owed`.
// `cents` holds each line's figures in paisa.
function allocate(account, cents, forward) {
  const { months } = account;
  // What is brought forward stands before the first month: the oldest debt of all.
  const owed = [Math.max(forward, 0), ...cents.map((line) => Math.max(line.charges, 0))];
  let credit = Math.max(-forward, 0) + cents.reduce((total, line) => total + Math.max(-line.charges, 0), 0);
  const settle = (at, amount) => {
    const taken = Math.min(amount, owed[at]);
    owed[at] -= taken;
    return amount - taken;
  };
  const settleOldest = (amount) => {
    for (let at = 0; at < owed.length && amount > 0; at++) amount = settle(at, amount);
    return amount;
  };
  for (const payment of account.payments) {
    let amount = paisa(payment.paid);
    if (amount <= 0) {
      // A refund or correction written as a negative payment owes its amount back.
      credit += amount;
      continue;
    }
    const named = namedLine(account, payment);
    if (named !== null) amount = settle(named + 1, amount);
    credit += settleOldest(amount);
  }
  const last = cents.length;
  if (last >= 1) credit += cents[last - 1].settled;
  if (credit > 0) credit = settleOldest(credit);
  // What is still owed back (negative credit) is owed in the last month.
  if (credit < 0) owed[last] -= credit;
  months.forEach((line, at) => { line.owed = taka(owed[at + 1]); });
  if (account.forward) account.forward.owed = taka(owed[0]);
}

// The line of the month a payment names: its month within the account, a month before the first
// counted in the first; none for a month after the last (an advance) and the last for no month.
function namedLine(account, payment) {
  const month = monthIndex(payment.month);
  const { first, last } = account.span;
  if (month === null) return last - first;
  if (month > last) return null;
  return Math.max(month - first, 0);
}

// Fills the account's months from its records and carries the balance through them.
function settle(candidate) {
  const { lease, span } = candidate;
  const { first, last } = span;
  const months = [];
  const cents = [];
  const rentOf = rentByMonth(lease);
  const service = paisa(lease.serviceCharge);
  for (let index = first; index <= last; index++) {
    months.push(new MonthLine(index, 0, 0));
    cents.push({ rent: paisa(rentOf(index)), service, utility: 0, other: 0, discount: 0, final: 0, paid: 0, settled: 0, charges: 0 });
  }
  const at = (record) => {
    const month = monthIndex(record.month);
    return month === null ? months.length - 1 : Math.min(Math.max(month - first, 0), months.length - 1);
  };
  for (const bill of candidate.bills) {
    const i = at(bill);
    const line = months[i];
    // The rent form's utility amount of a bill, with unreadable terms counting 0.
    cents[i].utility += paisa(bill.electric) + paisa(bill.gas) + paisa(bill.water) + paisa(bill.other);
    line.bills += 1;
    const named = namedService(bill);
    if (named !== null && line.serviceFrom === 'lease') {
      cents[i].service = named;
      line.serviceFrom = 'bill';
    }
  }
  for (const payment of candidate.payments) {
    const i = at(payment);
    cents[i].other += paisa(payment.other);
    cents[i].discount += paisa(payment.discount);
    cents[i].paid += paisa(payment.paid);
    months[i].payments.push(payment);
  }
  const settlement = lease.status === 'ended' ? lease.settlement : null;
  if (settlement && typeof settlement === 'object' && cents.length) {
    const line = cents[cents.length - 1];
    line.final = paisa(settlement.finalCharges);
    line.settled = paisa(settlement.deposit) + paisa(settlement.advance) - paisa(settlement.refund);
  }
  const opening = openingOf(lease);
  const forward = opening ? opening.amount : 0;
  let balance = forward;
  months.forEach((line, i) => {
    const c = cents[i];
    c.charges = c.rent + c.service + c.utility + c.other - c.discount + c.final;
    line.opening = taka(balance);
    balance = balance + c.charges - c.paid - c.settled;
    for (const key of ['rent', 'service', 'utility', 'other', 'discount', 'final', 'paid', 'settled', 'charges']) line[key] = taka(c[key]);
    line.balance = taka(balance);
  });
  const account = { lease, span, months, balance: taka(balance), payments: candidate.payments, bills: candidate.bills };
  // The amount brought forward, as its own line: { amount, date, note, owed }; null when none.
  account.forward = opening && forward !== 0 ? { amount: taka(forward), date: opening.date, note: opening.note, owed: 0 } : null;
  allocate(account, cents, forward);
  return account;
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
      const own = leases.length === 1
        ? () => payments.concat(bills)
        : () => payments.concat(bills).filter((record) => sameUnit(record, lease));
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

// The months whose charges are still unpaid, oldest first, by the rule above.
export function owedMonths(account) {
  return account.months.filter((line) => line.owed > 0).map((line) => line.month);
}

// The same, each with what is still unpaid of it: [{ month, amount }].
export function unpaidMonths(account) {
  return account.months.filter((line) => line.owed > 0).map((line) => ({ month: line.month, amount: line.owed }));
}

// The account holding a payment, or null when it belongs to no lease.
export function accountOfPayment(accounts, payment) {
  for (const account of accounts.values()) {
    if (account.lease.tenantId !== payment.tenantId) continue;
    if (account.payments.includes(payment)) return account;
  }
  return null;
}

// The month an account must run to so that it shows `month`: the later of it and the current one.
export function accountMonth(month, currentMonth) {
  return monthIndex(month) !== null && month > currentMonth ? month : currentMonth;
}

/*
 * What a receipt prints for `payment` of `account` (run to at least the payment's month), as of
 * the month `asOf` (YYYY-MM, the month of its date): { previous, charges: { rent, service, utility,
 * other, discount }, billed, payable, received, remaining, billedBefore }.
 *
 * A month is billed once: every month of the account up to `asOf` other than the payment's own, and
 * every month named by a payment stored before this one, is billed before it; the payment's month,
 * when no earlier payment named it, is billed on this receipt (its rent, service charge and
 * utility). Each receipt also bills its own other charges and discount. `previous` is what those
 * earlier bills and the earlier payments leave owed (below zero, an advance); `remaining` is
 * `previous` + this receipt's bill − what it received. A payment not stored yet (the rent form's
 * proposal) is taken as the last.
 */
export function receiptFiguresAsOf(account, payment, asOf) {
  let index = account.payments.indexOf(payment);
  if (index < 0) index = account.payments.length;
  const earlier = account.payments.slice(0, index);
  const { first } = account.span;
  const named = namedLine(account, payment);
  const billed = new Set();
  const asOfIndex = monthIndex(asOf);
  const lastBilled = asOfIndex === null ? -1 : asOfIndex - first;
  for (let at = 0; at < account.months.length && at <= lastBilled; at++) if (at !== named) billed.add(at);
  let billedBefore = false;
  for (const other of earlier) {
    const at = namedLine(account, other);
    if (at === null) continue;
    billed.add(at);
    if (at === named) billedBefore = true;
  }
  const base = (line) => paisa(line.rent) + paisa(line.service) + paisa(line.utility) + paisa(line.final);
  let previous = account.forward ? paisa(account.forward.amount) : 0;
  for (const at of billed) {
    const line = account.months[at];
    previous += base(line) - (at === account.months.length - 1 ? paisa(line.settled) : 0);
  }
  for (const other of earlier) previous += paisa(other.other) - paisa(other.discount) - paisa(other.paid);
  const line = named === null || billedBefore ? null : account.months[named];
  const charges = {
    rent: line ? paisa(line.rent) : 0,
    service: line ? paisa(line.service) : 0,
    utility: line ? paisa(line.utility) : 0,
    other: paisa(payment.other),
    discount: paisa(payment.discount)
  };
  const billedHere = charges.rent + charges.service + charges.utility + charges.other - charges.discount;
  const received = paisa(payment.paid);
  const payable = previous + billedHere;
  return {
    previous: taka(previous),
    charges: Object.fromEntries(Object.entries(charges).map(([key, value]) => [key, taka(value)])),
    billed: taka(billedHere),
    payable: taka(payable),
    received: taka(received),
    remaining: taka(payable - received),
    billedBefore
  };
}

// The month a receipt is reckoned as of: its date's month, else its rent month.
export function receiptMonth(payment, fallback) {
  const month = monthOfDate(payment.date);
  return month !== null ? monthText(month) : (monthIndex(payment.month) !== null ? payment.month : fallback);
}

// What the receipt of a stored payment prints when it did not keep its figures at save; null when
// the payment is not the account's.
export function receiptFigures(account, payment) {
  if (!account.payments.includes(payment)) return null;
  return receiptFiguresAsOf(account, payment, receiptMonth(payment, account.months[account.months.length - 1].month));
}

// The accounts of one tenant's leases alone: what a change to one tenant needs, without the rest.
export function tenantAccounts(doc, tenantId, currentMonth) {
  const own = (name) => (doc && Array.isArray(doc[name]) ? doc[name] : []).filter((record) => record && record.tenantId === tenantId);
  return ledger({ leases: own('leases'), payments: own('payments'), utilities: own('utilities') }, currentMonth);
}

/*
 * The figures a payment's receipt keeps from its save on (`receiptFigures` of the payment): worked
 * out on the document that holds it, as of its date. Null when it belongs to no lease.
 */
export function keptReceiptFigures(doc, payment, currentMonth) {
  const accounts = tenantAccounts(doc, payment.tenantId, accountMonth(payment.month, currentMonth));
  const account = accountOfPayment(accounts, payment);
  if (!account) return null;
  const { charges, previous, billed, payable, received, remaining } = receiptFiguresAsOf(account, payment, receiptMonth(payment, currentMonth));
  return { previous, charges, billed, payable, received, remaining };
}

/*
 * What the rent form proposes for a month of a lease's account (run to at least that month), as of
 * the month `asOf`: the receipt of a payment for that month made now (above), with paid = what it
 * leaves payable, never below 0. `billed` tells that an earlier receipt billed the month. The month's
 * figures say where they come from: `serviceFrom` ('lease' or 'bill') and `bills` (how many
 * utility bills of the month).
 */
export function proposedCollection(account, month, asOf) {
  const draft = { month, other: 0, discount: 0, paid: 0 };
  const figures = receiptFiguresAsOf(account, draft, asOf);
  const at = namedLine(account, draft);
  const line = at === null ? null : account.months[at];
  return {
    rent: figures.charges.rent,
    service: figures.charges.service,
    utility: figures.charges.utility,
    paid: Math.max(0, figures.payable),
    previous: figures.previous,
    billed: figures.billedBefore,
    serviceFrom: line ? line.serviceFrom : 'lease',
    bills: line ? line.bills : 0
  };
}
