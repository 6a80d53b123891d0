/*
 * The operations that take one document to another, read off both whole: what a window of an older
 * version changed in its copy of the document. What differs becomes operations (logic/operations.js):
 * a record the shadow of the first lacks is created, a field that differs is set, a record the
 * second lacks is deleted. (A change made here is noted as it runs: logic/change-tracker.js.)
 *
 * The shadow holds each record as JSON, never the document's own records, so an edit in place always shows. Only
 * records with a text id take part: an entry a hand-edited file left without one stays in the
 * document as it is, and the first record of an id stands for it, as in the merge.
 */
import { COLLECTIONS } from './backup-check.js';
import { copyValue, createOperation, deleteOperation, sameValue, setOperation } from './operations.js';
import { hasOwn, isPlainRecord } from './values.js';

// A record the operations can name: one with a text id.
export const hasId = (record) => isPlainRecord(record) && typeof record.id === 'string' && record.id !== '';

// { collection: Map id → the record as JSON } of every collection. JSON, because reading a record
// out is the quickest way to compare tens of thousands of them after every change.
export function shadowOf(doc) {
  const shadow = {};
  for (const name of COLLECTIONS) {
    const copies = new Map();
    const list = isPlainRecord(doc) && Array.isArray(doc[name]) ? doc[name] : [];
    for (const record of list) if (hasId(record) && !copies.has(record.id)) copies.set(record.id, JSON.stringify(record));
    shadow[name] = copies;
  }
  return shadow;
}

/*
 * The operations that take the shadow to `doc`, each with a stamp of its own from `nextStamp()`; the
 * shadow is brought up to `doc` as it goes. A record whose JSON differs only in the order of its
 * members gives no operation.
 */
export function changeOperations(shadow, doc, nextStamp) {
  const ops = [];
  for (const name of COLLECTIONS) {
    const before = shadow[name];
    const list = isPlainRecord(doc) && hasOwn(doc, name) && Array.isArray(doc[name]) ? doc[name] : [];
    const seen = new Set();
    for (const record of list) {
      if (!hasId(record) || seen.has(record.id)) continue;
      seen.add(record.id);
      const text = JSON.stringify(record);
      const was = before.get(record.id);
      if (was === text) continue;
      if (was === undefined) ops.push(createOperation(name, record, nextStamp()));
      else {
        const op = setOperation(name, JSON.parse(was), record, nextStamp());
        if (op) ops.push(op);
      }
      before.set(record.id, text);
    }
    if (seen.size === before.size) continue;
    for (const [id, text] of before) {
      if (seen.has(id)) continue;
      ops.push(deleteOperation(name, JSON.parse(text), nextStamp()));
      before.delete(id);
    }
  }
  return ops;
}

// The members beside the collections (the settings, chiefly) that differ between two documents.
export function changedMembers(before, after) {
  const changed = {};
  const names = new Set([...Object.keys(isPlainRecord(before) ? before : {}), ...Object.keys(isPlainRecord(after) ? after : {})]);
  for (const name of names) {
    if (COLLECTIONS.includes(name)) continue;
    const [was, is] = [before?.[name], after?.[name]];
    if (!sameValue(was ?? null, is ?? null)) changed[name] = is === undefined ? undefined : copyValue(is);
  }
  return changed;
}

// The members beside the collections, copied: what `changedMembers` compares against next time.
export function membersOf(doc) {
  const members = {};
  for (const name of Object.keys(isPlainRecord(doc) ? doc : {})) if (!COLLECTIONS.includes(name)) members[name] = copyValue(doc[name]);
  return members;
}
