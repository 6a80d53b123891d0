/*
 * The hybrid logical clock that stamps every operation.
 *
 * A stamp is text that sorts in the order of the events it names: the wall time in milliseconds
 * (15 decimal digits), a counter (5 decimal digits) and the id of the window or device that made it,
 * e.g. "001789000000000-00000-DEV-1A2B3C4D". Two stamps compare with `<` as text; two devices never
 * make the same stamp, because the device id is part of it, so the device breaks every tie.
 *
 * The clock is plain data, { wall, counter, device }, and the functions give a new one:
 *   tick(clock, now)                 a local event: the wall is the later of the clock's and `now`;
 *                                    on the same wall the counter goes up.
 *   receive(clock, stamp, now)       a stamp from elsewhere: the clock moves past it, so anything
 *                                    made here afterwards sorts after what was received.
 * A clock never goes back, so a device whose clock is set back keeps stamping after its last stamp.
 * When the counter would pass 99999 in one millisecond the wall moves on by one instead.
 *
 * A received stamp more than a day ahead of `now` (this device's wall clock) is refused
 * (`refused: 'ahead'`) and the clock is left as it was: one device with a wildly wrong clock (or a
 * hostile file) would otherwise drag every clock it meets into the future, and its edits would win
 * every later edit.
 * The caller holds such an operation back until its time comes (logic/apply-ops.js does). A device
 * ten minutes or a few hours off is well inside the day and simply moves the other clocks on.
 */
export const MAX_AHEAD_MS = 24 * 60 * 60 * 1000;
export const MAX_COUNTER = 99999;
const WALL_DIGITS = 15;
const COUNTER_DIGITS = 5;
const MAX_WALL = 10 ** WALL_DIGITS - 1;
const DEVICE_PATTERN = /^[A-Za-z0-9._:-]{1,64}$/;
const STAMP_PATTERN = /^(\d{15})-(\d{5})-([A-Za-z0-9._:-]{1,64})$/;

export function isDeviceId(device) {
  return typeof device === 'string' && DEVICE_PATTERN.test(device);
}

export function startClock(device) {
  if (!isDeviceId(device)) throw new TypeError('device id: letters, digits and . _ : - only, 1 to 64 of them');
  return { wall: 0, counter: 0, device };
}

export function formatStamp(wall, counter, device) {
  return `${String(wall).padStart(WALL_DIGITS, '0')}-${String(counter).padStart(COUNTER_DIGITS, '0')}-${device}`;
}

// { wall, counter, device } of a stamp, or null when it is not one.
export function parseStamp(stamp) {
  const parts = typeof stamp === 'string' ? STAMP_PATTERN.exec(stamp) : null;
  return parts ? { wall: Number(parts[1]), counter: Number(parts[2]), device: parts[3] } : null;
}

export function stampTime(stamp) {
  const parsed = parseStamp(stamp);
  return parsed ? parsed.wall : NaN;
}

export function stampDevice(stamp) {
  const parsed = parseStamp(stamp);
  return parsed ? parsed.device : '';
}

// A wall time that is not a usable number counts as the epoch, so the clock's own wall decides.
function wallOf(now) {
  return Number.isSafeInteger(now) && now > 0 ? Math.min(now, MAX_WALL) : 0;
}

function settled(wall, counter, device) {
  if (counter > MAX_COUNTER) return { wall: Math.min(wall + 1, MAX_WALL), counter: 0, device };
  return { wall, counter, device };
}

// The clock after a local event, and the stamp of that event.
export function tick(clock, now) {
  const wall = Math.max(clock.wall, wallOf(now));
  const next = settled(wall, wall === clock.wall ? clock.counter + 1 : 0, clock.device);
  return { clock: next, stamp: formatStamp(next.wall, next.counter, next.device) };
}

// The clock after seeing `stamp` from another window or device; `refused` names why it was not taken.
export function receive(clock, stamp, now) {
  const remote = parseStamp(stamp);
  if (!remote) return { clock, refused: 'malformed' };
  const local = wallOf(now);
  if (remote.wall > local + MAX_AHEAD_MS) return { clock, refused: 'ahead' };
  const wall = Math.max(clock.wall, remote.wall, local);
  let counter = 0;
  if (wall === clock.wall && wall === remote.wall) counter = Math.max(clock.counter, remote.counter) + 1;
  else if (wall === clock.wall) counter = clock.counter + 1;
  else if (wall === remote.wall) counter = remote.counter + 1;
  return { clock: settled(wall, counter, clock.device) };
}
