// Reading values of stored records, which may come from any earlier version or a hand-edited file.

export const hasOwn = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

export const isPlainRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// A stored value counts as missing when it is absent or empty text.
export function isBlank(value) {
  return value === undefined || value === null || value === '';
}

export function storedOr(value, fallback) {
  return isBlank(value) ? fallback : value;
}

// Amounts of records; a missing, empty or unreadable one (from a hand-edited file) counts nothing.
export function recordAmount(value) {
  const number = Number(value);
  return isBlank(value) || !Number.isFinite(number) ? 0 : number;
}

export function sumOf(list, key) {
  return list.reduce((total, record) => total + recordAmount(record[key]), 0);
}
