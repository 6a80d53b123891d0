// Month texts (YYYY-MM) as numbers that can be counted and compared.

// The month's number, counting from year 0; null for a text that is no month.
export function monthIndex(text) {
  const match = /^(\d{4})-(\d{2})$/.exec(typeof text === 'string' ? text : '');
  if (!match) return null;
  const month = Number(match[2]);
  return month >= 1 && month <= 12 ? Number(match[1]) * 12 + month - 1 : null;
}

export function monthText(index) {
  return `${String(Math.floor(index / 12)).padStart(4, '0')}-${String((index % 12) + 1).padStart(2, '0')}`;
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
