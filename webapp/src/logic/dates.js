// Dates, months and times as the records store them (YYYY-MM-DD, YYYY-MM, HH:MM), all on the
// device's own calendar: a landlord in Dhaka starts the month at midnight in Dhaka, not in London.

const two = (number) => String(number).padStart(2, '0');

export function today(now = new Date()) {
  return `${String(now.getFullYear()).padStart(4, '0')}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

export function monthKey(now = new Date()) {
  return today(now).slice(0, 7);
}

export function localTime(now = new Date()) {
  return two(now.getHours()) + ':' + two(now.getMinutes());
}

export function currentYear(now = new Date()) {
  return now.getFullYear();
}
