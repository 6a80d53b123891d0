// The database document in memory, and finding records in it.

let db = null;
// Counts changes, so that figures worked out from the document can be kept until it changes.
let revision = 0;

export function currentDoc() {
  return db;
}

export function replaceDoc(doc) {
  db = doc;
  revision++;
}

// Runs `run` with `view` (logic/change-tracker.js) standing for the document, so that whatever the
// change reaches through the store's functions is noted too. A document the change put in place stays.
export function withDocumentView(view, run) {
  const doc = db;
  db = view;
  try {
    run();
  } finally {
    if (db === view) db = doc;
  }
}

// Called by the one path of every change, after the document was edited in place.
export function markChanged() {
  revision++;
}

export function documentRevision() {
  return revision;
}

// A stored or restored document may lack a collection; read it as empty rather than fail.
export function records(name) {
  return db && Array.isArray(db[name]) ? db[name] : [];
}

// A document restored without one of the collections gets it back with its first new record.
export function addRecord(name, record) {
  if (!Array.isArray(db[name])) db[name] = [];
  db[name].push(record);
}

export function recordById(name, id) {
  return records(name).find((record) => record.id === id);
}

export function tenantById(id) {
  return recordById('tenants', id);
}

export function unitById(id) {
  return id ? recordById('units', id) : undefined;
}

// Codes need not be unique: the first unit with the code stands for it.
export function unitByCode(code) {
  return records('units').find((unit) => unit.unit === code);
}

export function activeLeases() {
  return records('leases').filter((lease) => lease.status === 'active');
}

export function leaseByTenant(id) {
  return records('leases').find((lease) => lease.tenantId === id && lease.status === 'active');
}

// Views list the newest first without touching the stored order.
export function listedNewestFirst(name) {
  return records(name).slice().reverse();
}

export function settingsRecord() {
  return db.settings || {};
}
