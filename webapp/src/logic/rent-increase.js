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
import { figurePaisa } from './typed-amount.js';
import { sumMoney } from './money.js';

/*
 * Reading a rule takes out, one after the other, the pieces it understands: the increase (a percent,
 * or taka with a currency sign or word before or after it) and how often (yearly by default, "every
 * 2 years", "দ্বিবার্ষিক"). A rule is understood only when exactly one increase is found and nothing
 * is left that could change its meaning: another figure, a period word not read (months, half-years,
 * "every two years" in words), a decrease. Rather no proposal than a wrong one.
 */
const NUMBER = String.raw`\d+(?:,\d+)*(?:\.\d+)?`;
// Word edges: `\b` knows no Bengali letters, and "500tk" has no edge between its figure and word.
const BN_END = '(?![\u0980-\u09ff])';
const word = (text) => `(?<![a-z])${text}(?![a-z])`;
const CURRENCY = `(?:৳|${word('tk')}\\.?|${word('taka')}|টাকা${BN_END}|${word('bdt')})`;
const YEAR_WORDS = `(?:${word('years?')}|${word('yrs?')}|বছর[\u0980-\u09ff]*|বৎসর[\u0980-\u09ff]*)`;

// Pieces that name the increase, each giving { percent } or { amount } from its figure.
const INCREASES = [
  // "শতকরা ৫ টাকা" is five in the hundred, a percent, not five taka.
  [new RegExp(`শতকরা\\s*(${NUMBER})(?:\\s*টাকা${BN_END})?`, 'g'), (figure) => ({ percent: figure })],
  [new RegExp(`(${NUMBER})\\s*(?:%|٪|শতাংশ|\\bper\\s*cent\\b|\\bpercent\\b)`, 'g'), (figure) => ({ percent: figure })],
  [new RegExp(`${CURRENCY}\\s*(${NUMBER})(?:\\s*${CURRENCY})?|(${NUMBER})\\s*${CURRENCY}`, 'g'), (figure) => ({ amount: figure })]
];

// Pieces that say how often, in years. Longer phrases first, so that "দ্বিবার্ষিক" is not read as
// "বার্ষিক" and "বছরে একবার" not as a bare "বছরে".
const PERIODS = [
  [new RegExp(`(?:\\bevery\\s+|প্রতি\\s*)?(\\d+)\\s*-?\\s*${YEAR_WORDS}(?:\\s*পর\\s*পর)?`, 'g'), (match) => Number(match[1])],
  [/দ্বি-?\s*বার্ষিক|\bbiennial(?:ly)?\b|\bevery\s+other\s+year\b/g, () => 2],
  [new RegExp(`বছরে\\s*একবার|প্রতি\\s*(?:বছর|বৎসর)${BN_END}|(?:বছর|বৎসর)\\s*প্রতি|বার্ষিক|বাৎসরিক|বছরে${BN_END}|\\b(?:yearly|annually|annual|per\\s+annum|p\\.a\\.?)|\\b(?:per|every|each|a)\\s+year\\b`, 'g'), () => 1]
];

// Words that would make any reading wrong: another period, or a fall instead of a rise.
// Numbers in words too: "every two years" or "দুই বছরে একবার" must not pass for yearly.
const UNREAD = new RegExp([
  'month', 'মাস', 'week', 'সপ্তাহ', word('days?'), 'দিন', 'half', 'অর্ধ', 'ষাণ্মাসিক', 'ত্রৈমাসিক', 'quarter', 'biannual',
  'decrease', 'reduc', word('less'), 'কম', 'হ্রাস', '[-\u2212]\\s*\\d',
  word('(?:two|three|four|five|six|seven|eight|nine|ten)'), 'দুই', "দু['’]?\\s*বছর", 'তিন', 'চার', 'পাঁচ', 'ছয়', 'সাত', 'আট', 'দশ'
].join('|'));

// Takes every piece a pattern finds out of the text, each read by `read`; null when a figure is no
// amount (a misplaced comma, two points).
function takeOut(text, pattern, read, found) {
  let bad = false;
  const rest = text.replace(pattern, (...match) => {
    const value = read(match);
    if (value === null) bad = true;
    else found.push(value);
    return ' § ';
  });
  return bad ? null : rest;
}

function figureOf(text) {
  const paisa = figurePaisa(text);
  return paisa === null ? null : paisa / 100;
}

// { years, percent } or { years, amount }; null when the text names no increase, or one that
// could be read more than one way.
export function parseIncrement(rule) {
  if (typeof rule !== 'string') return null;
  let text = westernDigits(rule).toLowerCase();
  if (UNREAD.test(text)) return null;
  const increases = [];
  for (const [pattern, make] of INCREASES) {
    text = text === null ? null : takeOut(text, pattern, (match) => {
      const figure = figureOf(match[1] === undefined ? match[2] : match[1]);
      return figure === null ? null : make(figure);
    }, increases);
  }
  const periods = [];
  for (const [pattern, years] of PERIODS) text = text === null ? null : takeOut(text, pattern, years, periods);
  if (text === null || /\d/.test(text) || new RegExp(YEAR_WORDS).test(text)) return null;
  if (increases.length !== 1 || new Set(periods).size > 1) return null;
  const years = periods.length ? periods[0] : 1;
  const [increase] = increases;
  const figure = increase.percent !== undefined ? increase.percent : increase.amount;
  if (!(figure > 0) || !Number.isInteger(years) || years < 1 || years > 99) return null;
  return { years, ...increase };
}

export function increasedRent(rent, increment) {
  return increment.percent !== undefined ? Math.round(rent * (1 + increment.percent / 100)) : sumMoney([rent, increment.amount]);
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
