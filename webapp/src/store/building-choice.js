/*
 * The building this window shows, and the records of the document that belong to it
 * (logic/buildings.js says which do).
 *
 * The choice is a setting of the device, not of the data: it is how this person looks at the
 * records, so it is no save, changes no figure kept for the document, and neither a restored backup
 * nor another window's save moves it. A window takes the device's choice when it starts and keeps
 * its own after that; a change is written back for the next start. A chosen name that no unit
 * carries any more, or a document with fewer than two buildings, shows all buildings.
 */
import { buildingName, buildingNames, chosenFirst, recordsOfBuilding, unitIndex, unitOfRecord } from '../logic/buildings.js';
import { BUILDINGKEY, readKey, writeKey } from './local-keys.js';
import { propertyOfUnit } from '../logic/properties.js';
import { currentDoc, documentRevision, records, settingsRecord } from './document.js';

let chosen = null;

// What is worked out of one document revision, kept until the next: the building names, the units'
// index and each collection of the chosen building.
let known = { doc: null, revision: -1 };

function current() {
  const doc = currentDoc();
  const revision = documentRevision();
  if (known.doc !== doc || known.revision !== revision) {
    const units = records('units');
    known = { doc, revision, names: buildingNames(units), index: null, shown: new Map() };
  }
  return known;
}

export function buildingList() {
  return current().names;
}

// The chosen building's name, or '' for all buildings.
export function chosenBuilding() {
  if (chosen === null) chosen = readKey(BUILDINGKEY) || '';
  const { names } = current();
  return names.length > 1 && names.includes(chosen) ? chosen : '';
}

export function chooseBuilding(name) {
  chosen = name;
  writeKey(BUILDINGKEY, name);
}

function unitsIndex() {
  const state = current();
  if (!state.index) state.index = unitIndex(records('units'));
  return state.index;
}

// The unit a lease, payment, bill or other record was made for (logic/buildings.js), or null.
export function unitOf(record) {
  return unitOfRecord(unitsIndex(), record);
}

// The building of the unit a record was made for; '' when none.
export function buildingOf(record) {
  const unit = unitOf(record);
  return unit ? buildingName(unit.property) : '';
}

// The building record of the unit a record was made for (logic/properties.js), or null.
export function propertyOf(record) {
  const unit = unitOf(record);
  return unit ? propertyOfUnit(currentDoc(), unit) : null;
}

// The building a record names on paper: its unit's building, else the business's own name, which
// the unit form proposes for a new unit.
export function placeOf(record) {
  return buildingOf(record) || settingsRecord().name || '';
}

// A form's choices with the chosen building's first, so that its first choice proposes that building.
export function proposedFirst(list, buildingOfItem) {
  const building = chosenBuilding();
  return building ? chosenFirst(list, (item) => buildingOfItem(item) === building) : list;
}

// Several buildings: a choice names its building too.
export function severalBuildings() {
  return buildingList().length > 1;
}

// The records of a collection that the chosen building shows, in stored order; the stored array
// itself under "All buildings".
export function shownRecords(collection) {
  const building = chosenBuilding();
  if (!building) return records(collection);
  const state = current();
  const key = `${building}\u0000${collection}`;
  if (!state.shown.has(key)) {
    state.shown.set(key, recordsOfBuilding(currentDoc(), collection, building, unitsIndex()));
  }
  return state.shown.get(key);
}

export function shownActiveLeases() {
  return shownRecords('leases').filter((lease) => lease.status === 'active');
}

// Views list the newest first without touching the stored order.
export function shownNewestFirst(collection) {
  return shownRecords(collection).slice().reverse();
}
