/*
 * Buildings as records. The document's `properties` holds each building the landlord described:
 * { id, name, address, owner, phone, note }. Units name their building by its name in `property`
 * (every version does) and, once the building is a record, by its id in `propertyId` too.
 *
 * A unit's building is the record its `propertyId` names; else the record whose name is the unit's
 * `property` (blanks around it ignored); else a building known by name only, as units of an earlier
 * version name it, with no address of its own (`id` empty). The buildings listed are the records in
 * stored order, then the names units carry that no record has. A building's papers (receipts,
 * statements, the settlement sheet, the police form) carry its own name, address, owner or manager
 * and phone; what it leaves empty comes from the settings, which stay the business's own.
 */
import { buildingName } from './buildings.js';
import { hasOwn, isPlainRecord } from './values.js';

const FIELDS = ['name', 'address', 'owner', 'phone', 'note'];
const listOf = (doc, name) => (doc && Array.isArray(doc[name]) ? doc[name] : []).filter(isPlainRecord);
const text = (value) => (typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value));

function asBuilding(record) {
  return { id: text(record.id), ...Object.fromEntries(FIELDS.map((key) => [key, text(record[key])])), name: buildingName(text(record.name)) };
}

export function propertyList(doc) {
  const stored = listOf(doc, 'properties').map(asBuilding).filter((building) => building.name);
  const names = new Set(stored.map((building) => building.name));
  const byName = [];
  for (const unit of listOf(doc, 'units')) {
    const name = buildingName(unit.property);
    if (name && !names.has(name)) {
      names.add(name);
      byName.push({ id: '', name, address: '', owner: '', phone: '', note: '' });
    }
  }
  return [...stored, ...byName];
}

// The building of a unit by the rule above; null for a unit that names none.
export function propertyOfUnit(doc, unit) {
  if (!isPlainRecord(unit)) return null;
  const stored = listOf(doc, 'properties');
  const byId = typeof unit.propertyId === 'string' && unit.propertyId ? stored.find((record) => record.id === unit.propertyId) : null;
  if (byId) return asBuilding(byId);
  const name = buildingName(unit.property);
  if (!name) return null;
  const byName = stored.find((record) => buildingName(text(record.name)) === name);
  return byName ? asBuilding(byName) : { id: '', name, address: '', owner: '', phone: '', note: '' };
}

/*
 * The head of a paper: the building's name, address, owner and phone, each falling back to the
 * settings'; `business` is the settings' name when the paper is headed by another.
 */
export function paperHeading(settings, building) {
  const own = isPlainRecord(settings) ? settings : {};
  const from = (key) => (building && building[key] ? building[key] : text(own[key]));
  const name = from('name');
  const business = text(own.name);
  return { name, address: from('address'), owner: from('owner'), phone: from('phone'), business: business && business !== name ? business : '' };
}

// The units that belong to a building record (by its id, or by its name for units of before).
export function unitsOfProperty(doc, building) {
  return listOf(doc, 'units').filter((unit) => (building.id && unit.propertyId === building.id) || buildingName(unit.property) === building.name);
}

/*
 * Stores a building: the record `id`, or a new one (for a building known by the name `formerName`
 * only, or none), with the fields given (a stored record keeps the fields not given). Its units (by id or by the former name) take the new name
 * in `property` and the record's id in `propertyId`, so that every view that reads a unit's building
 * by name follows a renamed building. `makeId` gives a new id.
 */
export function storeProperty(doc, { id, formerName = '' }, fields, makeId) {
  if (!Array.isArray(doc.properties)) doc.properties = [];
  let record = id ? doc.properties.find((item) => isPlainRecord(item) && item.id === id) : null;
  const before = record ? asBuilding(record) : { id: '', name: buildingName(formerName) };
  const fresh = !record;
  if (!record) {
    record = { id: makeId() };
    doc.properties.push(record);
  }
  const units = unitsOfProperty(doc, { id: record.id, name: before.name });
  // A stored record takes only the fields given; a new one gets them all.
  for (const key of FIELDS) if (fresh || hasOwn(fields, key)) record[key] = text(fields[key]);
  record.name = buildingName(record.name);
  for (const unit of units) {
    unit.property = record.name;
    unit.propertyId = record.id;
  }
  return record;
}

// Deletes a building record that no unit uses; false when units still use it.
export function removeProperty(doc, id) {
  const record = listOf(doc, 'properties').find((item) => item.id === id);
  if (!record || unitsOfProperty(doc, asBuilding(record)).length) return false;
  doc.properties = doc.properties.filter((item) => item !== record);
  return true;
}

// A name already taken by another building than the one edited (`id`, or `formerName` for one known
// by name only), so that two buildings never share one.
export function propertyNameTaken(doc, { id, formerName = '' }, name) {
  const wanted = buildingName(name);
  const self = (building) => (id ? building.id === id : building.id === '' && building.name === buildingName(formerName));
  return propertyList(doc).some((building) => building.name === wanted && !self(building));
}

// A unit saved with a building's name takes that building record's id; a name no record has, none.
export function linkUnit(doc, unit) {
  const name = buildingName(unit.property);
  const record = listOf(doc, 'properties').find((item) => name && buildingName(text(item.name)) === name);
  if (record) unit.propertyId = record.id;
  else delete unit.propertyId;
}
