// Record identifiers and the device identifier.

// Base-36 digits of a random fraction; a short fraction such as 0.5 gives fewer digits, so pad.
export function randomDigits(count) {
  return Math.random().toString(36).slice(2, 2 + count).toUpperCase().padEnd(count, '0');
}

export function uid(prefix) {
  return prefix + '-' + Date.now().toString(36).toUpperCase() + randomDigits(3);
}

// A new identifier not in `taken` (a Set, which then holds it): records made many in one
// millisecond share the time part, so their random part alone keeps them apart.
export function uidNotIn(prefix, taken) {
  let id = uid(prefix);
  while (taken.has(id)) id = uid(prefix);
  taken.add(id);
  return id;
}
