// The hybrid logical clock: stamps that sort as text in the order of events, whatever the wall clocks do.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { MAX_AHEAD_MS, formatStamp, parseStamp, receive, startClock, stampTime, tick } from '../../webapp/src/logic/hlc.js';

const T = Date.parse('2026-12-16T06:00:00Z');
const MINUTE = 60 * 1000;
const clockAt = (wall, counter, device = 'DEV-A') => ({ wall, counter, device });

test('a stamp is the wall time, the counter and the device, fixed-width, and reads back', () => {
  assert.equal(formatStamp(T, 7, 'DEV-A'), `00${T}-00007-DEV-A`);
  assert.deepEqual(parseStamp(formatStamp(T, 7, 'DEV-A')), { wall: T, counter: 7, device: 'DEV-A' });
  assert.equal(stampTime(formatStamp(T, 0, 'W:1')), T);
  const malformed = [undefined, null, 5, '', 'DEV-A', `${T}-00007-DEV-A`, `00${T}-7-DEV-A`, `00${T}-00007-`,
    `00${T}-00007-DEV A`, `00${T}-00007-${'x'.repeat(65)}`, `00${T}-000x7-DEV-A`];
  for (const stamp of malformed) assert.equal(parseStamp(stamp), null, String(stamp));
  assert.ok(Number.isNaN(stampTime('nonsense')));
});

test('tick: the later of the clock and now; on the same wall the counter counts; the clock never goes back', () => {
  const cases = [
    ['first event', startClock('DEV-A'), T, clockAt(T, 0)],
    ['same millisecond', clockAt(T, 0), T, clockAt(T, 1)],
    ['the wall clock went back an hour', clockAt(T, 4), T - 60 * MINUTE, clockAt(T, 5)],
    ['time moved on', clockAt(T, 9), T + 1, clockAt(T + 1, 0)],
    ['counter full: the wall moves on by one', clockAt(T, 99999), T, clockAt(T + 1, 0)],
    ['now unusable: the clock decides', clockAt(T, 2), Number.NaN, clockAt(T, 3)]
  ];
  for (const [name, clock, now, expected] of cases) {
    const result = tick(clock, now);
    assert.deepEqual(result.clock, expected, name);
    assert.equal(result.stamp, formatStamp(expected.wall, expected.counter, 'DEV-A'), name);
  }
});

test('receive: the clock moves past what it saw; more than a day ahead is refused and changes nothing', () => {
  const stampAt = (wall, counter) => formatStamp(wall, counter, 'DEV-B');
  const cases = [
    ['an older stamp', clockAt(T, 3), stampAt(T - 5, 9), T, clockAt(T, 4)],
    ['same wall, the larger counter goes on', clockAt(T, 3), stampAt(T, 8), T, clockAt(T, 9)],
    ['a device ten minutes ahead', clockAt(T, 3), stampAt(T + 10 * MINUTE, 2), T, clockAt(T + 10 * MINUTE, 3)],
    ['exactly a day ahead', clockAt(T, 0), stampAt(T + MAX_AHEAD_MS, 0), T, clockAt(T + MAX_AHEAD_MS, 1)],
    ['now is later than both', clockAt(T, 3), stampAt(T - 1, 0), T + 5, clockAt(T + 5, 0)]
  ];
  for (const [name, clock, stamp, now, expected] of cases) {
    const result = receive(clock, stamp, now);
    assert.equal(result.refused, undefined, name);
    assert.deepEqual(result.clock, expected, name);
  }
  const ahead = clockAt(T, 3);
  assert.deepEqual(receive(ahead, stampAt(T + MAX_AHEAD_MS + 1, 0), T), { clock: ahead, refused: 'ahead' });
  assert.deepEqual(receive(ahead, 'not a stamp', T), { clock: ahead, refused: 'malformed' });
});

test('equal times on two devices are told apart by the device', () => {
  const [a, b] = [tick(startClock('DEV-A'), T).stamp, tick(startClock('DEV-B'), T).stamp];
  assert.ok(a < b);
});

test('every stamp sorts after everything the clock made or received before, whatever the wall clock does', () => {
  const event = fc.oneof(
    fc.record({ kind: fc.constant('tick'), drift: fc.integer({ min: -10 * MINUTE, max: 10 * MINUTE }) }),
    fc.record({ kind: fc.constant('receive'), drift: fc.integer({ min: -10 * MINUTE, max: 10 * MINUTE }),
      ahead: fc.integer({ min: -10 * MINUTE, max: 2 * MAX_AHEAD_MS }), counter: fc.integer({ min: 0, max: 99999 }) }));
  fc.assert(fc.property(fc.array(event, { maxLength: 60 }), (events) => {
    let clock = startClock('DEV-A');
    let latest = '';
    for (const [i, e] of events.entries()) {
      const now = T + i + e.drift;
      if (e.kind === 'tick') {
        const result = tick(clock, now);
        assert.ok(result.stamp > latest);
        latest = result.stamp;
        clock = result.clock;
      } else {
        const stamp = formatStamp(now + e.ahead, e.counter, 'DEV-B');
        const result = receive(clock, stamp, now);
        assert.equal(result.refused === 'ahead', now + e.ahead > now + MAX_AHEAD_MS);
        if (!result.refused) {
          if (stamp > latest) latest = stamp;
          clock = result.clock;
        }
        assert.ok(tick(clock, now).stamp > latest);
      }
    }
  }));
});
