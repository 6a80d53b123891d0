// Buildings as records: which building a unit is in, what heads its papers, and keeping units and
// buildings together when a building is described, renamed or deleted.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  linkUnit, paperHeading, propertyList, propertyNameTaken, propertyOfUnit, removeProperty, storeProperty
} from '../../webapp/src/logic/properties.js';

const doc = () => ({
  properties: [{ id: 'P-1', name: 'Nila Tower ', address: 'Road 1', owner: 'Mr Nila', phone: '01711000001', note: '' }, 'junk'],
  units: [
    { id: 'U-1', unit: '1A', property: 'Nila Tower', propertyId: 'P-1' },
    { id: 'U-2', unit: '1A', property: ' Shapla Villa' },
    { id: 'U-3', unit: '2A', property: 'Shapla Villa' },
    { id: 'U-4', unit: '9Z', property: '' }
  ]
});

test('the buildings: records first, then names only units carry; a unit\'s building by id, name or name alone', () => {
  const d = doc();
  assert.deepEqual(propertyList(d).map((b) => [b.id, b.name]), [['P-1', 'Nila Tower'], ['', 'Shapla Villa']]);
  const cases = [
    ['by its id', d.units[0], ['P-1', 'Nila Tower', 'Road 1']],
    ['by the name of a record', { unit: 'X', property: 'Nila Tower' }, ['P-1', 'Nila Tower', 'Road 1']],
    ['a name no record has', d.units[1], ['', 'Shapla Villa', '']],
    ['an id gone: by its name', { propertyId: 'P-gone', property: 'Shapla Villa' }, ['', 'Shapla Villa', '']]
  ];
  for (const [name, unit, expected] of cases) {
    const building = propertyOfUnit(d, unit);
    assert.deepEqual([building.id, building.name, building.address], expected, name);
  }
  assert.equal(propertyOfUnit(d, d.units[3]), null);
  assert.equal(propertyList({ units: 'x', properties: null }).length, 0);
});

test('a paper is headed by its building, the settings filling what it leaves empty', () => {
  const settings = { name: 'Rahman Properties', address: 'Head office', owner: 'Mr Rahman', phone: '01811000000' };
  assert.deepEqual(paperHeading(settings, { name: 'Nila Tower', address: 'Road 1', owner: '', phone: '' }),
    { name: 'Nila Tower', address: 'Road 1', owner: 'Mr Rahman', phone: '01811000000', business: 'Rahman Properties' });
  assert.deepEqual(paperHeading(settings, null),
    { name: 'Rahman Properties', address: 'Head office', owner: 'Mr Rahman', phone: '01811000000', business: '' });
  assert.deepEqual(paperHeading(undefined, null), { name: '', address: '', owner: '', phone: '', business: '' });
});

test('describing a building known by name makes it a record its units point to; a rename moves its units along', () => {
  const d = doc();
  let n = 0;
  const made = storeProperty(d, { formerName: 'Shapla Villa' }, { name: 'Shapla Villa', address: 'Mirpur 10', owner: 'Mrs Shapla' }, () => `P-new${++n}`);
  assert.deepEqual([made.id, made.address, made.phone], ['P-new1', 'Mirpur 10', '']);
  assert.deepEqual(d.units.map((u) => [u.property, u.propertyId]),
    [['Nila Tower', 'P-1'], ['Shapla Villa', 'P-new1'], ['Shapla Villa', 'P-new1'], ['', undefined]]);
  storeProperty(d, { id: 'P-1' }, { name: 'Nila Heights', address: 'Road 2' }, () => 'never');
  assert.deepEqual([d.units[0].property, d.properties[0].name, d.properties.length], ['Nila Heights', 'Nila Heights', 3]);
  assert.equal(propertyNameTaken(d, { id: 'P-new1' }, 'Nila Heights '), true);
  assert.equal(propertyNameTaken(d, { id: 'P-1' }, 'Nila Heights'), false, 'its own name');
  assert.equal(propertyNameTaken(d, {}, 'Padma'), false);
});

test('a building is deleted only when no unit is in it; a saved unit takes the id of its building\'s record', () => {
  const d = doc();
  assert.equal(removeProperty(d, 'P-1'), false);
  d.units.shift();
  assert.equal(removeProperty(d, 'P-1'), true);
  assert.equal(d.properties.length, 1);
  const unit = { property: 'Padma' };
  d.properties.push({ id: 'P-9', name: 'Padma' });
  linkUnit(d, unit);
  assert.equal(unit.propertyId, 'P-9');
  unit.property = 'Elsewhere';
  linkUnit(d, unit);
  assert.equal('propertyId' in unit, false);
});
