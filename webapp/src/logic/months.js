// Month texts (YYYY-MM) as numbers that can be counted and compared.

function parseMonth(text) {
  const match = /^(\d{4})-(\d{2})$/.exec(text);
  if (!match) return null;
  const month = Number(match[2]);
  return month >= 1 && month <= 12 ? Number(match[1]) * 12 + month - 1 : null;
}

// Tens of thousands of records name a few dozen months: each text is read once.
const parsed = new Map();

// The month's number, counting from year 0; null for a text that is no month.
export function monthIndex(text) {
  if (typeof text !== 'string') return null;
  let index = parsed.get(text);
  if (index === undefined) {
    index = parseMonth(text);
    if (parsed.size < 10000) parsed.set(text, index);
  }
  return index;
}

const texts = new Map();

export function monthText(index) {
  let text = texts.get(index);
  if (text === undefined) {
    text = `${String(Math.floor(index / 12)).padStart(4, '0')}-${String((index % 12) + 1).padStart(2, '0')}`;
    if (texts.size < 10000) texts.set(index, text);
  }
  return text;
}

// The month of a date text (YYYY-MM-DD), or null.
export function monthOfDate(text) {
  return typeof text === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(text) ? monthIndex(text.slice(0, 7)) : null;
}

// The `count` months ending with `last`, oldest first.
export function monthsEndingWith(last, count) {
  const end = monthIndex(last);
  return Array.from({ length: count }, (_, i) => monthText(end - count + 1 + i));
}
