/*
 * The sample data in a document: which records came with the sample, and taking all of them out in
 * one step.
 *
 * A record of a collection is sample data when its id is one the sample gives in that collection and
 *   - it carries the sample's mark (`sample: true`, stored since a first start asks how to begin):
 *     the page said it is sample data, so it goes even when it was changed since (a lease the sample
 *     tenant's deletion ended, a unit a lease of the landlord's took); or
 *   - it carries no mark (a sample stored by an earlier version, before the question) and equals the
 *     record of that id in one of the shipped samples exactly: the same members with the same values,
 *     their order aside. One that differs in anything was changed by the landlord, is theirs and stays.
 * The settings members that still hold the sample's values (the invented owner, phone and address,
 * the application's name standing for a building) go back to the empty document's values with it.
 *
 * Nothing else is removed: the landlord's own records stay, also those that refer to a removed one
 * (a payment taken on a sample lease, say). The question before the removal says how many stay and
 * how many of those refer to sample records.
 */
import { COLLECTIONS } from './backup-check.js';
import { buildingName } from './buildings.js';
import { EMPTY_SETTINGS, SAMPLE_EDITIONS, SAMPLE_MARK } from './seed.js';
import { hasOwn, isBlank, isPlainRecord } from './values.js';

// Equal as stored data: the same members with equal values, in whatever order.
function sameData(a, b) {
  if (a === b) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((item, i) => sameData(item, b[i]));
  }
  if (!isPlainRecord(a) || !isPlainRecord(b)) return false;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => hasOwn(b, key) && sameData(a[key], b[key]));
}

function withoutMark(record) {
  if (!hasOwn(record, SAMPLE_MARK)) return record;
  const copy = { ...record };
  delete copy[SAMPLE_MARK];
  return copy;
}

// The shipped records of a collection with the given id, one per edition that has it.
function shippedRecords(collection, id) {
  return SAMPLE_EDITIONS.map((edition) => edition[collection].find((record) => record.id === id)).filter(Boolean);
}

const asShipped = (collection, record) => shippedRecords(collection, record.id).some((shipped) => sameData(withoutMark(record), shipped));

// 'marked', 'unchanged' (an earlier version's sample record as shipped) or null (the landlord's).
function sampleKind(collection, record) {
  if (!isPlainRecord(record) || typeof record.id !== 'string' || shippedRecords(collection, record.id).length === 0) return null;
  if (record[SAMPLE_MARK] === true) return 'marked';
  return asShipped(collection, record) ? 'unchanged' : null;
}

const listOf = (doc, name) => (isPlainRecord(doc) && Array.isArray(doc[name]) ? doc[name] : []);

// The settings members that still hold a value of the sample's settings.
function sampleSettings(doc) {
  const settings = isPlainRecord(doc) && isPlainRecord(doc.settings) ? doc.settings : {};
  return Object.keys(SAMPLE_EDITIONS[0].settings).filter((key) => hasOwn(settings, key) &&
    !sameData(settings[key], EMPTY_SETTINGS[key]) &&
    SAMPLE_EDITIONS.some((edition) => sameData(settings[key], edition.settings[key])));
}

const UNIT_CODED = ['leases', 'payments', 'utilities', 'vehicles', 'visitors', 'maintenance'];

/*
 * What a removal would do to `doc`: `sample` maps each collection to the set of its sample records;
 * `count` is their number, `changed` how many of the marked ones differ from the sample as shipped;
 * `own` the number of records that stay, `linked` how many of those refer to a removed tenant or
 * unit (by `tenantId`, `unitId`, or a unit code only removed units carry); `buildings` the building
 * names that leave with the removed units and buildings; `settings` the settings members emptied.
 */
export function sampleFindings(doc) {
  const sample = {};
  let count = 0;
  let changed = 0;
  for (const name of COLLECTIONS) {
    sample[name] = new Set();
    for (const record of listOf(doc, name)) {
      const kind = sampleKind(name, record);
      if (!kind) continue;
      sample[name].add(record);
      count += 1;
      if (kind === 'marked' && !asShipped(name, record)) changed += 1;
    }
  }
  const kept = (name) => listOf(doc, name).filter((record) => isPlainRecord(record) && !sample[name].has(record));
  const ids = (list) => new Set(list.map((record) => record.id));
  const codes = (list) => new Set(list.map((record) => record.unit));
  const removedTenants = ids([...sample.tenants]);
  const keptTenants = ids(kept('tenants'));
  const removedUnits = ids([...sample.units]);
  const keptUnits = ids(kept('units'));
  const removedCodes = codes([...sample.units]);
  const keptCodes = codes(kept('units'));
  const refersToRemoved = (name, record) =>
    (removedTenants.has(record.tenantId) && !keptTenants.has(record.tenantId)) ||
    (removedUnits.has(record.unitId) && !keptUnits.has(record.unitId)) ||
    (UNIT_CODED.includes(name) && isBlank(record.unitId) && !isBlank(record.unit) && removedCodes.has(record.unit) &&
      !keptCodes.has(record.unit));
  let own = 0;
  let linked = 0;
  for (const name of COLLECTIONS) {
    for (const record of kept(name)) {
      own += 1;
      if (refersToRemoved(name, record)) linked += 1;
    }
  }
  const keptNames = new Set(kept('units').map((unit) => buildingName(unit.property)));
  const buildings = [];
  for (const name of [...sample.properties].map((p) => p.name).concat([...sample.units].map((u) => u.property))) {
    const building = buildingName(name);
    if (building && !keptNames.has(building) && !buildings.includes(building)) buildings.push(building);
  }
  return { sample, count, changed, own, linked, buildings, settings: count ? sampleSettings(doc) : [] };
}

export function holdsSampleData(doc) {
  return COLLECTIONS.some((name) => listOf(doc, name).some((record) => sampleKind(name, record) !== null));
}

// Takes every sample record out of `doc` (in place) and empties the settings it left; gives the
// findings it acted on.
export function removeSampleData(doc) {
  const findings = sampleFindings(doc);
  if (!findings.count) return findings;
  for (const name of COLLECTIONS) {
    if (findings.sample[name].size) doc[name] = doc[name].filter((record) => !findings.sample[name].has(record));
  }
  for (const key of findings.settings) doc.settings[key] = EMPTY_SETTINGS[key];
  return findings;
}
