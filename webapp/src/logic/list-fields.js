// What each list's search looks through, and the filters each list offers.
import { receiptNumber } from './receipt-serials.js';
import { westernDigits } from './digits.js';
import { CARD_PAGE, TABLE_PAGE } from './paging.js';
import { matchesWords } from './search.js';
import { hasOwn } from './values.js';
import { methodSearchTexts } from './payment-methods.js';

const hasStatus = (code) => (record) => record.status === code;

// `texts` gives the searched values of a record; a tenant's also takes the unit of the tenant's
// active lease. `filters` maps each filter's status code to the records it keeps; `byMonth` lists
// filter on the record's month.
export const LISTS = {
  units: {
    size: CARD_PAGE,
    texts: (unit) => [unit.unit, unit.property, unit.floor, unit.type, unit.meters, unit.note],
    filters: { available: hasStatus('available'), occupied: hasStatus('occupied'), maintenance: hasStatus('maintenance') }
  },
  tenants: {
    size: CARD_PAGE,
    texts: (tenant, unit) => [tenant.name, tenant.phone, tenant.altPhone, tenant.idNo, tenant.email, unit]
  },
  leases: {
    size: TABLE_PAGE,
    texts: (lease) => [lease.agreementNo, lease.tenant, lease.unit],
    filters: { active: hasStatus('active'), ended: hasStatus('ended') }
  },
  payments: {
    size: TABLE_PAGE,
    texts: (payment) => [receiptNumber(payment), payment.tenant, payment.unit, ...methodSearchTexts(payment.method)],
    byMonth: true
  },
  utilities: {
    size: TABLE_PAGE,
    texts: (bill) => [bill.tenant, bill.unit, bill.note],
    byMonth: true
  },
  vehicles: {
    size: TABLE_PAGE,
    texts: (vehicle) => [vehicle.vehicleNo, vehicle.tenant, vehicle.unit, vehicle.driver, vehicle.phone, vehicle.vehicleType, vehicle.slot]
  },
  maintenance: {
    size: TABLE_PAGE,
    texts: (job) => [job.unit, job.category, job.issue, job.assigned, job.note],
    // Any job not done is open, as the navigation counts it.
    filters: { open: (job) => job.status !== 'done', done: hasStatus('done') }
  },
  visitors: {
    size: TABLE_PAGE,
    texts: (entry) => [entry.visitor, entry.phone, entry.tenant, entry.unit, entry.purpose, entry.date]
  },
  expenses: {
    size: TABLE_PAGE,
    texts: (expense) => [expense.category, expense.description, ...methodSearchTexts(expense.method), expense.note]
  },
  notices: {
    size: CARD_PAGE,
    texts: (notice) => [notice.title, notice.body, notice.date]
  },
  // The dashboard's lists: rows of the month's rent status (see rentStatusRows), and the rent
  // increases due, short enough to leave the rest of the dashboard in view.
  rentStatus: {
    size: 20,
    texts: (row) => [row.lease.tenant, row.lease.unit, row.lease.agreementNo],
    filters: { due: (row) => row.state === 'due', part: (row) => row.state === 'part', paid: (row) => row.state === 'paid' }
  },
  // Paged only, never searched.
  increases: {
    size: 10,
    idPrefix: 'raise'
  },
  startMissing: {
    size: 10,
    idPrefix: 'startMissing'
  },
  // The reports' lists: each active lease's current month (active leases, paged only) and the dues.
  monthByLease: {
    size: 20,
    idPrefix: 'month'
  },
  dues: {
    size: TABLE_PAGE,
    idPrefix: 'dues',
    texts: (due) => [due.lease.tenant, due.lease.unit, due.lease.agreementNo]
  }
};

// A record's month as the month input gives it (2025-01), whatever digits it was stored with.
export function inMonth(record, month) {
  return westernDigits(record.month === undefined || record.month === null ? '' : record.month).trim() === month;
}

// The records of a list that its filter, month and search words keep, in the list's order.
// `textOf` gives a record's search text (see recordSearchText), which the caller may keep.
export function keptRecords(list, records, { filter, month, words }, textOf) {
  let kept = records;
  if (list.filters && hasOwn(list.filters, filter)) kept = kept.filter(list.filters[filter]);
  if (list.byMonth && month) kept = kept.filter((record) => inMonth(record, month));
  if (words.length > 0) kept = kept.filter((record) => matchesWords(textOf(record), words));
  return kept;
}
