/*
 * Changes as data: every change to the document is a list of operations, each plain data.
 *
 *   { op: 'create', collection, id, fields, stamp, device }        a new record: `fields` is the
 *                                                                  whole record but its id
 *   { op: 'set',    collection, id, fields, was?, stamp, device }  named fields of a record: `fields`
 *                                                                  their new values, `was` their
 *                                                                  values as the writer saw them
 *   { op: 'delete', collection, id, was?, stamp, device }          a tombstone: `was` the record as
 *                                                                  it stood, for its history and
 *                                                                  bringing it back
 *
 * `collection` is one of the document's lists (logic/backup-check.js names them), `id` the record's
 * id, `stamp` a hybrid logical clock stamp (logic/hlc.js) and `device` the window or device that made
 * it, which is also the stamp's last part. Every operation has a stamp of its own. Values are JSON
 * values; a field set to null is taken off the record (a form that empties a field writes '').
 * `was` is only read by the history: the merge never depends on it.
 *
 * Operations arrive from other windows, other devices and files, so `operationProblem` checks each
 * one before it is applied: a malformed or hostile operation is refused, never half applied.
 */
import { COLLECTIONS } from './backup-check.js';
import { parseStamp } from './hlc.js';
import { hasOwn, isPlainRecord } from './values.js';

export const OPERATION_KINDS = ['create', 'set', 'delete'];
const MAX_ID_LENGTH = 100;
const MAX_DEPTH = 16;
const FORBIDDEN_KEYS = new Set(['__proto__', 'constructor', 'prototype']);
const ALLOWED_MEMBERS = new Set(['op', 'collection', 'id', 'fields', 'was', 'stamp', 'device']);

function isPlainObject(value) {
  if (!isPlainRecord(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function isJsonValue(value, depth) {
  if (value === null || typeof value === 'string' || typeof value === 'boolean') return true;
  if (typeof value === 'number') return Number.isFinite(value);
  if (depth >= MAX_DEPTH) return false;
  if (Array.isArray(value)) return value.every((item) => isJsonValue(item, depth + 1));
  return isPlainObject(value) && Object.keys(value).every((key) => !FORBIDDEN_KEYS.has(key) && isJsonValue(value[key], depth + 1));
}

function fieldsProblem(fields, member) {
  if (!isPlainObject(fields)) return `${member}: not an object`;
  for (const key of Object.keys(fields)) {
    if (key === 'id' || FORBIDDEN_KEYS.has(key) || key === '') return `${member}: field name ${JSON.stringify(key)}`;
    if (!isJsonValue(fields[key], 0)) return `${member}: value of ${key}`;
  }
  return null;
}

// Why `op` cannot be applied (a short English reason, for logs and tests), or null when it can.
export function operationProblem(op) {
  if (!isPlainObject(op)) return 'not an object';
  const stray = Object.keys(op).find((key) => !ALLOWED_MEMBERS.has(key));
  if (stray !== undefined) return `unknown member ${stray}`;
  if (!OPERATION_KINDS.includes(op.op)) return 'op: not create, set or delete';
  if (!COLLECTIONS.includes(op.collection)) return 'collection: not a list of the document';
  if (typeof op.id !== 'string' || op.id === '' || op.id.length > MAX_ID_LENGTH || /[\u0000-\u001f]/.test(op.id)
    || FORBIDDEN_KEYS.has(op.id)) return 'id';
  const stamp = parseStamp(op.stamp);
  if (!stamp) return 'stamp';
  if (op.device !== stamp.device) return 'device: not the stamp\'s';
  if (op.op === 'delete') {
    if (hasOwn(op, 'fields')) return 'fields: a delete names none';
  } else {
    const problem = fieldsProblem(op.fields, 'fields');
    if (problem) return problem;
    if (op.op === 'set' && Object.keys(op.fields).length === 0) return 'fields: a set names at least one';
  }
  if (hasOwn(op, 'was')) {
    if (op.op === 'create') return 'was: a create has no earlier values';
    const problem = fieldsProblem(op.was, 'was');
    if (problem) return problem;
  }
  return null;
}

export function isOperation(op) {
  return operationProblem(op) === null;
}

// A copy sharing nothing with the original, so that the log and the document never share an object.
export function copyValue(value) {
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map(copyValue);
  const copy = {};
  for (const key of Object.keys(value)) copy[key] = copyValue(value[key]);
  return copy;
}

// Two JSON values are the same when they read the same: objects whatever the order of their keys.
export function sameValue(a, b) {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) return a.length === b.length && a.every((item, i) => sameValue(item, b[i]));
  const keys = Object.keys(a).filter((key) => a[key] !== undefined);
  const otherKeys = Object.keys(b).filter((key) => b[key] !== undefined);
  return keys.length === otherKeys.length && keys.every((key) => hasOwn(b, key) && sameValue(a[key], b[key]));
}

// A stored value as an operation carries it: undefined (absent) as null.
const carried = (value) => (value === undefined ? null : copyValue(value));

/*
 * The fields `after` changed against `before` (the record as the form opened), with their new values;
 * a field `after` no longer has is null. The id is never among them. {} when nothing changed.
 */
export function diffRecord(before, after) {
  const old = isPlainRecord(before) ? before : {};
  const now = isPlainRecord(after) ? after : {};
  const fields = {};
  for (const key of new Set([...Object.keys(old), ...Object.keys(now)])) {
    if (key === 'id') continue;
    const [was, is] = [old[key] ?? null, now[key] ?? null];
    if (!sameValue(was, is)) fields[key] = carried(now[key]);
  }
  return fields;
}

function deviceOf(stamp) {
  const parsed = parseStamp(stamp);
  return parsed ? parsed.device : '';
}

export function createOperation(collection, record, stamp) {
  const fields = {};
  for (const key of Object.keys(record)) if (key !== 'id' && record[key] !== undefined) fields[key] = copyValue(record[key]);
  return { op: 'create', collection, id: record.id, fields, stamp, device: deviceOf(stamp) };
}

// The set operation of a form's save, or null when the form changed nothing.
export function setOperation(collection, before, after, stamp) {
  const fields = diffRecord(before, after);
  const names = Object.keys(fields);
  if (names.length === 0) return null;
  const was = {};
  for (const name of names) was[name] = carried(isPlainRecord(before) ? before[name] : undefined);
  return { op: 'set', collection, id: after.id ?? before.id, fields, was, stamp, device: deviceOf(stamp) };
}

export function deleteOperation(collection, record, stamp) {
  const was = createOperation(collection, record, stamp).fields;
  return { op: 'delete', collection, id: record.id, was, stamp, device: deviceOf(stamp) };
}
