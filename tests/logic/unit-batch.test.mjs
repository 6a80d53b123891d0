// Planning many units of one building at once: codes floor by floor, codes the building already has
// skipped, and the typed values checked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BATCH_PROBLEMS, planUnitBatch } from '../../webapp/src/logic/unit-batch.js';
import { PROBLEMS } from '../../webapp/src/logic/checks.js';

const typed = (extra) => ({ building: 'Nila', floorFrom: '1', floorTo: '2', flats: '3', rent: '12000', service: '1500', ...extra });
const UNITS = [
  { property: 'Nila', unit: '1B' },
  { property: ' Nila', unit: ' 2c ' },
  { property: 'Shapla', unit: '1A' },
  null
];

test('codes floor by floor, lettered from A; the building\'s own codes are skipped, other buildings\' are not', () => {
  const cases = [
    ['two floors of three', typed(), [], ['1A', '1B', '1C', '2A', '2B', '2C'], []],
    ['the building has 1B and 2c', typed(), UNITS, ['1A', '1C', '2A', '2B'], ['1B', '2C']],
    ['another building\'s codes are free', typed({ building: ' Shapla ' }), UNITS, ['1B', '1C', '2A', '2B', '2C'], ['1A']],
    ['ground floor, one flat', typed({ floorFrom: '0', floorTo: '0', flats: '1' }), [], ['0A'], []],
    ['Bengali digits', typed({ floorFrom: '৫', floorTo: '৬', flats: '২' }), [], ['5A', '5B', '6A', '6B'], []],
    ['1A to 6D', typed({ floorTo: '6', flats: '4' }), [], [
      '1A', '1B', '1C', '1D', '2A', '2B', '2C', '2D', '3A', '3B', '3C', '3D', '4A', '4B', '4C', '4D', '5A', '5B', '5C', '5D',
      '6A', '6B', '6C', '6D'], []]
  ];
  for (const [name, values, units, added, skipped] of cases) {
    const plan = planUnitBatch(values, units);
    assert.deepEqual(plan.problems, {}, name);
    assert.deepEqual(plan.add.map((unit) => unit.unit), added, name);
    assert.deepEqual(plan.skipped, skipped, name);
  }
});

test('each new unit carries the building, its floor and the one rent and service charge', () => {
  const plan = planUnitBatch(typed({ building: ' Nila ', floorTo: '1', flats: '1', rent: '১২০০০', service: '' }), []);
  assert.deepEqual(plan.add, [{ property: 'Nila', unit: '1A', floor: '1', rent: 12000, service: 0 }]);
});

test('what cannot be planned is named field by field and nothing is added', () => {
  const cases = [
    ['no building', { building: '  ' }, { building: PROBLEMS.required }],
    ['floor not a whole number', { floorFrom: '1.5', floorTo: 'x' }, { floorFrom: BATCH_PROBLEMS.floor, floorTo: BATCH_PROBLEMS.floor }],
    ['negative floor', { floorFrom: '-1' }, { floorFrom: BATCH_PROBLEMS.floor }],
    ['last floor below the first', { floorFrom: '5', floorTo: '2' }, { floorTo: BATCH_PROBLEMS.floorOrder }],
    ['too many floors', { floorFrom: '1', floorTo: '101' }, { floorTo: BATCH_PROBLEMS.tooManyFloors }],
    ['no flats', { flats: '0' }, { flats: BATCH_PROBLEMS.flats }],
    ['more flats than letters', { flats: '27' }, { flats: BATCH_PROBLEMS.flats }],
    ['amounts', { rent: '-5', service: 'abc' }, { rent: PROBLEMS.negative, service: PROBLEMS.amountLetters }],
    ['amounts as typed', { rent: '১২,০০০', service: '1,0,00' }, { service: PROBLEMS.amountComma }],
    ['every code taken', { floorTo: '1', flats: '2', building: 'Nila' }, null]
  ];
  for (const [name, extra, problems] of cases) {
    const units = problems === null ? [{ property: 'Nila', unit: '1a' }, { property: 'Nila', unit: '1B' }] : [];
    const plan = planUnitBatch(typed(extra), units);
    assert.deepEqual(plan.problems, problems || { flats: BATCH_PROBLEMS.nothingNew }, name);
    assert.deepEqual(plan.add, [], name);
  }
});
