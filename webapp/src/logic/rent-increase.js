/*
 * Rent increases written into a lease as a rule ("বার্ষিক ৫%", "yearly 500 taka", "প্রতি ২ বছর
 * ১০%"), and the rent in force in each month once increases were confirmed.
 *
 * A confirmed increase sets the lease's `monthlyRent` to the new rent and adds an entry to
 * `rentChanges`: { from: 'YYYY-MM', rent, previous, rule, date }. A skipped anniversary adds
 * { from, skipped: true, date }. Earlier months keep the rent they had: the rent of a month is the
 * `previous` rent of the first change after it, or the lease's own rent when none follows.
 */
import { westernDigits } from './digits.js';
import { monthIndex, monthOfDate, monthText } from './months.js';
import { recordAmount } from './values.js';

// { years, percent } or { years, amount }; null when the text names no increase.
export function parseIncrement(rule) {
  if (typeof rule !== 'string') return null;
  const text = westernDigits(rule).toLowerCase();
  const percent = /(\d+(?:\.\d+)?)\s*(?:%|শতাংশ|percent)/.exec(text);
  const taka = /(\d+(?:\.\d+)?)\s*(?:টাকা|tk|taka|৳|bdt)/.exec(text) || /(?:৳|tk\.?|bdt)\s*(\d+(?:\.\d+)?)/.exec(text);
  const everyYears = /(\d+)\s*(?:বছর|বৎসর|year|yr)/.exec(text);
  const years = everyYears ? Number(everyYears[1]) : /দ্বি-?বার্ষিক|biennial/.test(text) ? 2 : 1;
  if (!(years >= 1)) return null;
  if (percent && Number(percent[1]) > 0) return { years, percent: Number(percent[1]) };
  if (taka && Number(taka[1]) > 0) return { years, amount: Number(taka[1]) };
  return null;
}

export function increasedRent(rent, increment) {
  return increment.percent !== undefined ? Math.round(rent * (1 + increment.percent / 100)) : rent + increment.amount;
}

function storedChanges(lease) {
  return Array.isArray(lease.rentChanges) ? lease.rentChanges.filter((change) => change && monthIndex(change.from) !== null) : [];
}

/*
 * The increase an active lease's rule proposes as of `currentMonth`: on its latest anniversary that
 * has come (counted from the start month), unless a change was already confirmed or skipped from
 * that month on. Null when nothing is proposed.
 */
export function increaseDue(lease, currentMonth) {
  if (!lease || lease.status !== 'active') return null;
  const increment = parseIncrement(lease.increment);
  const start = monthOfDate(lease.start);
  const current = monthIndex(currentMonth);
  if (!increment || start === null || current === null) return null;
  const period = increment.years * 12;
  const turns = Math.floor((current - start) / period);
  if (turns < 1) return null;
  const anniversary = start + turns * period;
  if (storedChanges(lease).some((change) => monthIndex(change.from) >= anniversary)) return null;
  const rent = recordAmount(lease.monthlyRent);
  const proposed = increasedRent(rent, increment);
  return proposed > rent ? { lease, from: monthText(anniversary), rent, proposed } : null;
}

/*
 * The rent of each month of a lease, as a function of the month's number. Built once per lease, so
 * that an account of many months does not search the changes again for each.
 */
export function rentByMonth(lease) {
  const current = recordAmount(lease.monthlyRent);
  const changes = storedChanges(lease).filter((change) => !change.skipped)
    .map((change) => ({ from: monthIndex(change.from), previous: recordAmount(change.previous) }))
    .sort((a, b) => a.from - b.from);
  if (!changes.length) return () => current;
  return (month) => {
    const next = changes.find((change) => change.from > month);
    return next ? next.previous : current;
  };
}
