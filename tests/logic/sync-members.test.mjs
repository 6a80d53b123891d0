// The members beside the collections across devices: the latest stamp wins per member (per key of
// the settings), in any order, any number of times.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { formatStamp } from '../../webapp/src/logic/hlc.js';
import { emptyMeta } from '../../webapp/src/logic/apply-ops.js';
import { applyGroup, applyMembers, memberEntries } from '../../webapp/src/logic/sync-members.js';

const at = (time, device = 'D1') => formatStamp(1789000000000 + time, 0, device);

test('member entries name what changed, the settings key by key', () => {
  let n = 0;
  const stamp = () => at(++n);
  const cases = [
    ['nothing changed', { settings: { language: 'bn' } }, { settings: { language: 'bn' } }, {}],
    ['one setting', { settings: { language: 'bn', theme: 'dark' } }, { settings: { language: 'en', theme: 'dark' } }, { 'settings/language': 'en' }],
    ['a setting taken off', { settings: { theme: 'dark' } }, { settings: {} }, { 'settings/theme': null }],
    ['a plain member', { lastReceiptSerial: 4 }, { lastReceiptSerial: 5 }, { lastReceiptSerial: 5 }],
    ['a member taken off', { lastReceiptSerial: 4 }, { lastReceiptSerial: undefined }, { lastReceiptSerial: null }],
    ['a series counter', { lastReceiptSerials: { A: 2 } }, { lastReceiptSerials: { A: 3, B: 1 } }, { 'lastReceiptSerials/A': 3, 'lastReceiptSerials/B': 1 }],
    ['collections are operations, never members', {}, { units: [] }, {}]
  ];
  for (const [name, before, after, expected] of cases) {
    const entries = memberEntries(before, after, stamp);
    assert.deepEqual(Object.fromEntries(Object.entries(entries).map(([key, entry]) => [key, entry.value])), expected, name);
    assert.equal(new Set(Object.values(entries).map((entry) => entry.stamp)).size, Object.keys(entries).length ? 1 : 0, `${name}: one stamp per change`);
  }
});

test('the latest stamp wins per member, whatever arrives first', () => {
  const doc = { settings: { language: 'bn', theme: 'light' }, lastReceiptSerial: 3 };
  const meta = emptyMeta();
  const written = applyMembers(doc, meta, {
    'settings/language': { value: 'en', stamp: at(5, 'D2') },
    lastReceiptSerial: { value: 9, stamp: at(5, 'D2') }
  });
  assert.deepEqual(written, ['settings/language', 'lastReceiptSerial']);
  const table = [
    ['older loses', { 'settings/language': { value: 'bn', stamp: at(4, 'D1') } }, []],
    ['same write again changes nothing', { 'settings/language': { value: 'en', stamp: at(5, 'D2') } }, []],
    ['another key of the settings stays its own', { 'settings/theme': { value: 'dark', stamp: at(1) } }, ['settings/theme']],
    ['newer takes a member off', { lastReceiptSerial: { value: null, stamp: at(6) } }, ['lastReceiptSerial']],
    ['a collection is refused', { units: { value: [], stamp: at(9) } }, []],
    ['a whole keyed member is refused', { settings: { value: {}, stamp: at(9) } }, []],
    ['a bad stamp is refused', { other: { value: 1, stamp: 'x' } }, []],
    ['an entry without value is refused', { other: { stamp: at(9) } }, []],
    ['__proto__ is refused', { 'settings/__proto__': { value: 1, stamp: at(9) } }, []]
  ];
  for (const [name, entries, expected] of table) assert.deepEqual(applyMembers(doc, meta, entries), expected, name);
  assert.deepEqual(doc, { settings: { language: 'en', theme: 'dark' } });
});

const entryArb = fc.record({
  name: fc.constantFrom('settings/language', 'settings/theme', 'lastReceiptSerial', 'lastReceiptSerials/A', 'note'),
  value: fc.constantFrom('a', 'b', 1, 2, null, { x: 1 }),
  time: fc.nat(20),
  device: fc.constantFrom('D1', 'D2', 'D3')
});

test('members merge alike in any order and any number of times (property)', () => {
  fc.assert(fc.property(fc.array(entryArb, { maxLength: 30 }), fc.nat(), (list, seed) => {
    // One device never stamps two values alike: its stamps differ by time or it is the same write.
    const unique = new Map();
    for (const { name, value, time, device } of list) unique.set(`${name}|${time}|${device}`, { [name]: { value, stamp: at(time, device) } });
    const groups = [...unique.values()];
    const forward = { doc: { settings: {} }, meta: emptyMeta() };
    for (const entries of groups) applyGroup(forward.doc, forward.meta, { ops: [], members: entries });
    const shuffled = [...groups, ...groups.slice(0, seed % (groups.length + 1))].sort((a, b) => (JSON.stringify(a).length * 7 + seed) % 5 - (JSON.stringify(b).length * 7 + seed) % 5 || (Object.values(a)[0].stamp < Object.values(b)[0].stamp ? 1 : -1));
    const other = { doc: { settings: {} }, meta: emptyMeta() };
    for (const entries of shuffled) applyGroup(other.doc, other.meta, { ops: [], members: entries });
    assert.deepEqual(other, forward);
    // The winner per member is the one with the latest stamp.
    for (const name of new Set(groups.map((entries) => Object.keys(entries)[0]))) {
      const latest = groups.map((entries) => entries[name]).filter(Boolean).sort((a, b) => (a.stamp < b.stamp ? 1 : -1))[0];
      assert.equal(forward.meta.members[name], latest.stamp);
    }
  }), { numRuns: 300 });
});
