// Whether a backup file's text holds a document the application can take, completed so that every
// view can read it.
import { hasOwn, isPlainRecord } from './values.js';

export const COLLECTIONS = ['properties', 'units', 'tenants', 'leases', 'payments', 'utilities', 'vehicles',
  'maintenance', 'visitors', 'expenses', 'notices'];
const REQUIRED = ['tenants', 'units', 'leases'];

// The document, or nothing when the file is no backup. A collection that is there but no list would
// break the views, so it is refused.
export function backupDocument(text) {
  let doc;
  try { doc = JSON.parse(text); } catch (e) { return null; }
  if (!isPlainRecord(doc)) return null;
  if (!REQUIRED.every((name) => hasOwn(doc, name) && doc[name])) return null;
  if (COLLECTIONS.some((name) => hasOwn(doc, name) && !Array.isArray(doc[name]))) return null;
  if (hasOwn(doc, 'settings') && !isPlainRecord(doc.settings)) return null;
  COLLECTIONS.forEach((name) => { if (!hasOwn(doc, name)) doc[name] = []; });
  if (!hasOwn(doc, 'settings')) doc.settings = {};
  return doc;
}

// The date texts of records that tell how recent a document is.
const DATED = ['date', 'start', 'moveOut'];

/*
 * What a document holds, to set a backup file against the data on the device before replacing it:
 * the number of records of each collection and the newest date written on any record.
 */
export function documentSummary(doc) {
  const counts = {};
  let newest = null;
  for (const name of COLLECTIONS) {
    const list = doc && Array.isArray(doc[name]) ? doc[name] : [];
    counts[name] = list.length;
    for (const record of list) {
      if (!isPlainRecord(record)) continue;
      for (const member of DATED) {
        const value = record[member];
        if (typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value) && (newest === null || value > newest)) newest = value;
      }
    }
  }
  return { counts, newest };
}
