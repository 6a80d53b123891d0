/*
 * Which building each record belongs to, so that the page can show one building at a time.
 *
 * A unit belongs to the building its `property` names, blanks around the name ignored; a unit
 * without a name belongs to no building. The buildings are the distinct names of the units, in the
 * order they first appear.
 *
 * Leases, payments, utility bills, vehicles, visitor entries and maintenance jobs name their unit by
 * its code (`unit`), and a code is unique only within a building. Those made since several
 * buildings can be told apart also carry `unitId`, the id of the unit they were made for (payments,
 * bills, vehicles and visitors copy it from their lease). The unit of such a record is:
 *   1. the unit its `unitId` names, while that unit exists;
 *   2. else (a record of an earlier version, or its unit since deleted) the first unit in stored
 *      order with the record's code, the unit the rest of the application takes for a code;
 *   3. else none: the record belongs to no building and shows under "All buildings" only.
 * The record belongs to its unit's building.
 *
 * A tenant belongs to the buildings of their leases, active or ended; a tenant without any lease is
 * not yet placed and shows in every building. Expenses and notices keep the building they were
 * entered for in `property`: an expense without one is shared by all buildings and counts under
 * "All buildings" only (so no taka is counted twice), a notice without one is for every building
 * and shows in each. Other collections are not divided.
 */
import { isPlainRecord } from './values.js';

export function buildingName(value) {
  return typeof value === 'string' ? value.trim() : '';
}

export function buildingNames(units) {
  const names = [];
  for (const unit of units) {
    const name = isPlainRecord(unit) ? buildingName(unit.property) : '';
    if (name && !names.includes(name)) names.push(name);
  }
  return names;
}

// The units by id and, for each code, the first unit with it.
export function unitIndex(units) {
  const byId = new Map();
  const byCode = new Map();
  for (const unit of units) {
    if (!isPlainRecord(unit)) continue;
    if (typeof unit.id === 'string' && unit.id && !byId.has(unit.id)) byId.set(unit.id, unit);
    if (!byCode.has(unit.unit)) byCode.set(unit.unit, unit);
  }
  return { byId, byCode };
}

// The unit a record was made for, by the rule above; null when none.
export function unitOfRecord(index, record) {
  if (!isPlainRecord(record)) return null;
  if (typeof record.unitId === 'string' && index.byId.has(record.unitId)) return index.byId.get(record.unitId);
  return index.byCode.get(record.unit) || null;
}

const UNIT_RECORDS = ['leases', 'payments', 'utilities', 'vehicles', 'visitors', 'maintenance'];

/*
 * The records of `collection` in the document that belong to `building`, in stored order; every
 * record when `building` is empty ("All buildings"). `index` is the units' index (unitIndex), which
 * a caller may keep for several collections.
 */
export function recordsOfBuilding(doc, collection, building, index = unitIndex(listOf(doc, 'units'))) {
  const list = listOf(doc, collection);
  if (!building) return list;
  const inBuilding = (record) => {
    const unit = unitOfRecord(index, record);
    return unit !== null && buildingName(unit.property) === building;
  };
  if (collection === 'units') return list.filter((unit) => isPlainRecord(unit) && buildingName(unit.property) === building);
  if (UNIT_RECORDS.includes(collection)) return list.filter(inBuilding);
  if (collection === 'tenants') {
    const leases = listOf(doc, 'leases').filter(isPlainRecord);
    const placed = new Set(leases.map((lease) => lease.tenantId));
    const here = new Set(leases.filter(inBuilding).map((lease) => lease.tenantId));
    return list.filter((tenant) => isPlainRecord(tenant) && (here.has(tenant.id) || !placed.has(tenant.id)));
  }
  if (collection === 'expenses') return list.filter((expense) => isPlainRecord(expense) && buildingName(expense.property) === building);
  if (collection === 'notices') {
    return list.filter((notice) => isPlainRecord(notice) && [building, ''].includes(buildingName(notice.property)));
  }
  return list;
}

function listOf(doc, name) {
  return doc && Array.isArray(doc[name]) ? doc[name] : [];
}

// Records of the chosen building first, then the rest, each part in its own order: a form's first
// choice, which it proposes, is then one of the chosen building's.
export function chosenFirst(list, inChosen) {
  return [...list.filter(inChosen), ...list.filter((item) => !inChosen(item))];
}
