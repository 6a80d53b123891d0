// Which building each record belongs to, for records of this version and of earlier ones.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildingNames, chosenFirst, recordsOfBuilding, unitIndex, unitOfRecord } from '../../webapp/src/logic/buildings.js';
import { endLease, removeLease } from '../../webapp/src/logic/lease-life.js';

// Two buildings that both have a 1A; a unit without a building name.
const UNITS = [
  { id: 'U-N1', property: 'Nila', unit: '1A', status: 'occupied' },
  { id: 'U-N2', property: 'Nila ', unit: '1B', status: 'available' },
  { id: 'U-S1', property: 'Shapla', unit: '1A', status: 'occupied' },
  { id: 'U-X', property: '  ', unit: 'G1', status: 'available' }
];

test('buildings are the units\' distinct names, blanks around them ignored, in first order', () => {
  const cases = [
    [UNITS, ['Nila', 'Shapla']],
    [[], []],
    [[{ unit: 'A' }, null, 'text', { property: 7 }, { property: 'B' }], ['B']]
  ];
  for (const [units, names] of cases) assert.deepEqual(buildingNames(units), names);
});

test('a record\'s unit: by its unit id while that unit exists, else the first unit with its code', () => {
  const index = unitIndex(UNITS);
  const cases = [
    ['id of the second building', { unit: '1A', unitId: 'U-S1' }, 'U-S1'],
    ['earlier record, code only', { unit: '1A' }, 'U-N1'],
    ['deleted unit, falls back to the code', { unit: '1B', unitId: 'U-GONE' }, 'U-N2'],
    ['code no unit has', { unit: 'Z9' }, null],
    ['not a record', 'A-1', null]
  ];
  for (const [name, record, id] of cases) {
    const unit = unitOfRecord(index, record);
    assert.equal(unit ? unit.id : null, id, name);
  }
});

test('each collection of one building; every record under all buildings', () => {
  const doc = {
    units: UNITS,
    tenants: [{ id: 'T-N' }, { id: 'T-S' }, { id: 'T-new' }, { id: 'T-moved' }],
    leases: [
      { id: 'L-N', tenantId: 'T-N', unit: '1A', status: 'active' },
      { id: 'L-S', tenantId: 'T-S', unit: '1A', unitId: 'U-S1', status: 'active' },
      { id: 'L-old', tenantId: 'T-moved', unit: '1B', status: 'ended' },
      { id: 'L-lost', tenantId: 'T-moved', unit: 'Z9', status: 'active' }
    ],
    payments: [{ id: 'P-N', unit: '1A' }, { id: 'P-S', unit: '1A', unitId: 'U-S1' }],
    maintenance: [{ id: 'M-G', unit: 'G1' }, { id: 'M-S', unit: '1A', unitId: 'U-S1' }],
    expenses: [{ id: 'E-shared' }, { id: 'E-N', property: 'Nila' }, { id: 'E-S', property: ' Shapla' }],
    notices: [{ id: 'N-all', property: '' }, { id: 'N-old' }, { id: 'N-S', property: 'Shapla' }],
    settings: {}
  };
  const ids = (building, collection) => recordsOfBuilding(doc, collection, building).map((record) => record.id);
  const cases = [
    ['Nila', 'units', ['U-N1', 'U-N2']],
    ['Shapla', 'units', ['U-S1']],
    ['Nila', 'leases', ['L-N', 'L-old']],
    ['Shapla', 'leases', ['L-S']],
    ['Nila', 'tenants', ['T-N', 'T-new', 'T-moved']],
    ['Shapla', 'tenants', ['T-S', 'T-new']],
    ['Nila', 'payments', ['P-N']],
    ['Shapla', 'payments', ['P-S']],
    ['Nila', 'maintenance', []],
    ['Nila', 'expenses', ['E-N']],
    ['Shapla', 'expenses', ['E-S']],
    ['Nila', 'notices', ['N-all', 'N-old']],
    ['Shapla', 'notices', ['N-all', 'N-old', 'N-S']],
    ['', 'maintenance', ['M-G', 'M-S']],
    ['', 'leases', ['L-N', 'L-S', 'L-old', 'L-lost']],
    ['Nila', 'visitors', []]
  ];
  for (const [building, collection, expected] of cases) assert.deepEqual(ids(building, collection), expected, `${building} ${collection}`);
  assert.equal(recordsOfBuilding(doc, 'leases', ''), doc.leases);
});

test('a form\'s choices put the chosen building\'s first, each part in its own order', () => {
  assert.deepEqual(chosenFirst([1, 2, 3, 4, 5], (n) => n % 2 === 0), [2, 4, 1, 3, 5]);
  assert.deepEqual(chosenFirst([1, 3], (n) => n % 2 === 0), [1, 3]);
});

test('ending or deleting a lease frees its own unit, not another building\'s unit of the same code', () => {
  const cases = [
    ['the second building\'s 1A ends', 'L-S', endLease, ['occupied', 'available', 'available']],
    ['an earlier lease frees the first unit of its code', 'L-N', removeLease, ['available', 'available', 'occupied']],
    ['a unit still held by another active lease stays let', 'L-N2', removeLease, ['occupied', 'available', 'occupied']]
  ];
  for (const [name, id, act, statuses] of cases) {
    const doc = {
      units: UNITS.slice(0, 3).map((unit) => ({ ...unit })),
      leases: [
        { id: 'L-N', unit: '1A', status: 'active' },
        { id: 'L-S', unit: '1A', unitId: 'U-S1', status: 'active' },
        ...(id === 'L-N2' ? [{ id: 'L-N2', unit: '1A', unitId: 'U-N1', status: 'active' }] : [])
      ]
    };
    const lease = doc.leases.find((record) => record.id === id);
    if (act === endLease) endLease(doc, lease, { moveOut: '2026-05-31' }, '2026-05-31');
    else removeLease(doc, id);
    assert.deepEqual(doc.units.map((unit) => unit.status), statuses, name);
  }
});
