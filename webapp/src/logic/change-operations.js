/*
 * The operations a change made, read off the document: every action edits the document in place
 * (logic/payments.js, the forms), and the window compares the result with a shadow of the records as
 * last saved, one copy per record. What differs becomes operations (logic/operations.js): a record
 * the shadow lacks is created, a field that differs is set, a record the document lacks is deleted.
 *
 * The shadow holds copies, never the document's own records, so an edit in place always shows. Only
 * records with a text id take part: an entry a hand-edited file left without one stays in the
 * document as it is, and the first record of an id stands for it, as in the merge.
 */
import { COLLECTIONS } from './backup-check.js';
import { copyValue, createOperation, deleteOperation, sameValue, setOperation } from './operations.js';
import { hasOwn, isPlainRecord } from './values.js';

function recordsById(list) {
  const byId = new Map();
  for (const record of Array.isArray(list) ? list : []) {
    if (isPlainRecord(record) && typeof record.id === 'string' && record.id !== '' && !byId.has(record.id)) byId.set(record.id, record);
  }
  return byId;
}

// { collection: Map id → copy of the record } of every collection.
export function shadowOf(doc) {
  const shadow = {};
  for (const name of COLLECTIONS) {
    const copies = new Map();
    for (const [id, record] of recordsById(isPlainRecord(doc) ? doc[name] : null)) copies.set(id, copyValue(record));
    shadow[name] = copies;
  }
  return shadow;
}

/*
 * The operations that take the shadow to `doc`, each with a stamp of its own from `nextStamp()`; the
 * shadow is brought up to `doc` as it goes. Records a change did not touch cost a comparison only.
 */
export function changeOperations(shadow, doc, nextStamp) {
  const ops = [];
  for (const name of COLLECTIONS) {
    const before = shadow[name];
    const now = recordsById(isPlainRecord(doc) && hasOwn(doc, name) ? doc[name] : null);
    for (const [id, record] of now) {
      const was = before.get(id);
      if (was === undefined) ops.push(createOperation(name, record, nextStamp()));
      else if (!sameValue(was, record)) {
        const op = setOperation(name, was, record, nextStamp());
        if (op) ops.push(op);
      } else continue;
      before.set(id, copyValue(record));
    }
    for (const [id, record] of before) {
      if (now.has(id)) continue;
      ops.push(deleteOperation(name, record, nextStamp()));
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
