/*
 * The document's members beside its collections (settings, lastReceiptSerial, ...) across devices:
 * last writer wins per member, by hybrid-logical-clock stamp (logic/hlc.js), applied in any order,
 * any number of times, with the same result, as the records' operations are (logic/apply-ops.js).
 *
 * A group of changes carries them as { name: { value, stamp } }; a value of null takes the member
 * off. `settings` and `lastReceiptSerials` are objects whose keys change one at a time on different
 * devices (one device's language, another's receipt series), so each of their keys is a member of
 * its own, named "settings/currency": one device's change of one setting never undoes another's.
 * The stamps live beside the document in meta.members[name], so the document keeps its format.
 */
import { COLLECTIONS } from './backup-check.js';
import { applyOperations } from './apply-ops.js';
import { copyValue, sameValue } from './operations.js';
import { parseStamp } from './hlc.js';
import { hasOwn, isPlainRecord } from './values.js';

export const KEYED_MEMBERS = ['settings', 'lastReceiptSerials'];
const FORBIDDEN = new Set(['__proto__', 'constructor', 'prototype', '']);
const SEPARATOR = '/';

const objectOr = (value) => (isPlainRecord(value) ? value : {});

/*
 * The member entries that take `before` (the members as they were, e.g. membersOf of
 * logic/change-operations.js) to `after` ({ name: value, undefined when taken off }; names not in
 * `after` are left alone), each stamped by `nextStamp()` once for the whole change.
 */
export function memberEntries(before, after, nextStamp) {
  const entries = {};
  let stamp = null;
  const stampOnce = () => (stamp ??= nextStamp());
  const old = objectOr(before);
  for (const name of Object.keys(objectOr(after))) {
    if (COLLECTIONS.includes(name) || FORBIDDEN.has(name) || name.includes(SEPARATOR)) continue;
    const [was, is] = [old[name], after[name]];
    if (KEYED_MEMBERS.includes(name)) {
      const [wasKeys, isKeys] = [objectOr(was), objectOr(is)];
      for (const key of new Set([...Object.keys(wasKeys), ...Object.keys(isKeys)])) {
        if (FORBIDDEN.has(key) || sameValue(wasKeys[key] ?? null, isKeys[key] ?? null)) continue;
        entries[name + SEPARATOR + key] = { value: copyValue(isKeys[key] ?? null), stamp: stampOnce() };
      }
    } else if (!sameValue(was ?? null, is ?? null)) {
      entries[name] = { value: copyValue(is ?? null), stamp: stampOnce() };
    }
  }
  return entries;
}

function placeOf(name) {
  const at = name.indexOf(SEPARATOR);
  if (at < 0) return COLLECTIONS.includes(name) || FORBIDDEN.has(name) || KEYED_MEMBERS.includes(name) ? null : { name };
  const [member, key] = [name.slice(0, at), name.slice(at + 1)];
  return KEYED_MEMBERS.includes(member) && !FORBIDDEN.has(key) ? { name: member, key } : null;
}

/*
 * Writes each entry newer than the member's stamp into `doc`, its stamp into meta.members.
 * Returns the names written; entries that are malformed or name a collection are skipped.
 */
export function applyMembers(doc, meta, entries) {
  const written = [];
  if (!isPlainRecord(doc) || !isPlainRecord(meta) || !isPlainRecord(entries)) return written;
  if (!isPlainRecord(meta.members)) meta.members = {};
  for (const name of Object.keys(entries)) {
    const entry = entries[name];
    const place = placeOf(name);
    if (!place || !isPlainRecord(entry) || !parseStamp(entry.stamp) || !hasOwn(entry, 'value')) continue;
    const current = hasOwn(meta.members, name) ? meta.members[name] : '';
    if (entry.stamp <= current) continue;
    meta.members[name] = entry.stamp;
    const value = entry.value;
    if (place.key === undefined) {
      if (value === null) delete doc[place.name];
      else doc[place.name] = copyValue(value);
    } else {
      // Made even for a key taken off, so the member reads the same whatever order the entries came in.
      if (!isPlainRecord(doc[place.name])) doc[place.name] = {};
      if (value === null) delete doc[place.name][place.key];
      else doc[place.name][place.key] = copyValue(value);
    }
    written.push(name);
  }
  return written;
}

/*
 * A group of changes ({ ops, members }) applied to the document and its meta: the operations by
 * the merge, the members by their stamps. Returns the merge's report with `members`, the names written.
 */
export function applyGroup(doc, meta, group, options = {}) {
  const report = applyOperations(doc, meta, isPlainRecord(group) && Array.isArray(group.ops) ? group.ops : [], options);
  report.members = applyMembers(doc, meta, isPlainRecord(group) ? group.members : null);
  for (const name of report.members) {
    const stamp = meta.members[name];
    if (stamp > report.latestStamp) report.latestStamp = stamp;
  }
  return report;
}
