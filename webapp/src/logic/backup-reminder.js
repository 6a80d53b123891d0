// Whether the landlord should be reminded to download a backup: none yet, one older than a week, or
// more than fifty changes saved since the last.
const WEEK_DAYS = 7;
const CHANGES = 50;

const dayNumber = (text) => Date.UTC(Number(text.slice(0, 4)), Number(text.slice(5, 7)) - 1, Number(text.slice(8, 10))) / 86400000;

export function backupDue(record, today) {
  if (!record.date || !/^\d{4}-\d{2}-\d{2}$/.test(record.date)) return { due: true, days: null, changes: record.changes };
  const days = Math.round(dayNumber(today) - dayNumber(record.date));
  return { due: days > WEEK_DAYS || record.changes > CHANGES, days, changes: record.changes };
}
