// Record identifiers and the device identifier.

// Base-36 digits of a random fraction; a short fraction such as 0.5 gives fewer digits, so pad.
export function randomDigits(count) {
  return Math.random().toString(36).slice(2, 2 + count).toUpperCase().padEnd(count, '0');
}

export function uid(prefix) {
  return prefix + '-' + Date.now().toString(36).toUpperCase() + randomDigits(3);
}
