// Dates, months and times as the records store them: YYYY-MM-DD and YYYY-MM on the UTC calendar,
// HH:MM on the local clock.

export function today(now = new Date()) {
  return now.toISOString().slice(0, 10);
}

export function monthKey(now = new Date()) {
  return today(now).slice(0, 7);
}

export function localTime(now = new Date()) {
  return String(now.getHours()).padStart(2, '0') + ':' + String(now.getMinutes()).padStart(2, '0');
}
