// Leases without a readable start date, which the dashboard lists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { leasesWithoutStart } from '../../webapp/src/logic/lease-start.js';

test('a lease needs a start date the rent account can read', () => {
  const cases = [
    ['2026-01-15', false], ['2026-12-31', false], [undefined, true], [null, true], ['', true], ['   ', true],
    ['2026-13-01', true], ['15-01-2026', true], ['২০২৬-০১-১৫', true], ['2026-01', true], [20260115, true], [{}, true]
  ];
  const leases = cases.map(([start], i) => ({ id: `L-${i}`, start }));
  const expected = cases.flatMap(([, missing], i) => (missing ? [`L-${i}`] : []));
  assert.deepEqual(leasesWithoutStart([...leases, null, 'text']).map((lease) => lease.id), expected);
});
