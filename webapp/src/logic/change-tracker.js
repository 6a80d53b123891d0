/*
 * What a change did to the document, noted while it runs: the change is given a view of the
 * document (proxies over the very same objects) that notes every record written, with its value
 * before the first write, and every list whose records were added, removed or replaced. At the end
 * the noted records alone become operations (logic/operations.js), so a change of one field of a
 * document of tens of thousands of records costs about as much as on a small one.
 *
 * Values stored through the view are stored as themselves, never as the view's proxies, so the
 * document stays plain data that IndexedDB can hold.
 */
import { COLLECTIONS } from './backup-check.js';
import { copyValue, createOperation, deleteOperation, setOperation } from './operations.js';
import { isPlainRecord } from './values.js';
import { hasId } from './change-operations.js';


// The records of a list by id, the first of an id standing for it (as in the merge).
function byId(list) {
  const records = new Map();
  for (const record of Array.isArray(list) ? list : []) if (hasId(record) && !records.has(record.id)) records.set(record.id, record);
  return records;
}

// Every view's objects, to the objects they stand for.
const targetOf = new WeakMap();

// The object a view stands for (a change that kept the document it was given, say), else `value`.
export function untracked(value) {
  return value !== null && typeof value === 'object' && targetOf.has(value) ? targetOf.get(value) : value;
}

export function trackChanges(doc) {
  const proxyOf = new WeakMap();
  // collection → Map record → its JSON before the change's first write to it
  const written = new Map();
  // collection → Map id → record: the list as it stood before its first addition or removal
  const listsBefore = new Map();
  const membersWritten = new Set();

  const unwrap = (value, seen = new Set()) => {
    if (value === null || typeof value !== 'object') return value;
    if (targetOf.has(value)) return targetOf.get(value);
    if (seen.has(value)) return value;
    seen.add(value);
    for (const key of Object.keys(value)) {
      const inner = value[key];
      const plain = unwrap(inner, seen);
      if (plain !== inner) value[key] = plain;
    }
    return value;
  };

  const noteRecord = (collection, record) => {
    if (!written.has(collection)) written.set(collection, new Map());
    const records = written.get(collection);
    if (!records.has(record)) records.set(record, JSON.stringify(record));
  };

  const noteList = (collection, list) => {
    if (!listsBefore.has(collection)) listsBefore.set(collection, byId(list));
  };

  // `owner` says what a write under this object changes: { member } for a member beside the
  // collections, { collection } for a list, { collection, record } inside a record.
  function wrap(value, owner) {
    if (value === null || typeof value !== 'object') return value;
    if (proxyOf.has(value)) return proxyOf.get(value);
    const touch = () => {
      if (owner.member !== undefined) membersWritten.add(owner.member);
      else if (owner.record) noteRecord(owner.collection, owner.record);
      else noteList(owner.collection, value);
    };
    const inner = (element) => {
      if (owner.member !== undefined || owner.record) return wrap(element, owner);
      if (!isPlainRecord(element)) return element;
      // A record this change added is read as itself: it is created whole at the end anyway, and
      // the change may still look for it by identity (a payment in its account).
      const before = listsBefore.get(owner.collection);
      if (before && (!hasId(element) || before.get(element.id) !== element)) return element;
      return wrap(element, { collection: owner.collection, record: element });
    };
    const proxy = new Proxy(value, {
      get(target, key, receiver) {
        const found = Reflect.get(target, key, receiver);
        return typeof key === 'symbol' || typeof found === 'function' ? found : inner(found);
      },
      set(target, key, next) {
        touch();
        target[key] = unwrap(next);
        return true;
      },
      deleteProperty(target, key) {
        touch();
        return delete target[key];
      },
      defineProperty(target, key, descriptor) {
        touch();
        return Reflect.defineProperty(target, key, { ...descriptor, ...('value' in descriptor ? { value: unwrap(descriptor.value) } : {}) });
      }
    });
    targetOf.set(proxy, value);
    proxyOf.set(value, proxy);
    return proxy;
  }

  const view = new Proxy(doc, {
    get(target, key, receiver) {
      const found = Reflect.get(target, key, receiver);
      if (typeof key === 'symbol' || found === null || typeof found !== 'object') return found;
      return COLLECTIONS.includes(key) && Array.isArray(found) ? wrap(found, { collection: key }) : wrap(found, { member: key });
    },
    set(target, key, next) {
      if (COLLECTIONS.includes(key)) noteList(key, target[key]);
      else membersWritten.add(key);
      target[key] = unwrap(next);
      return true;
    },
    deleteProperty(target, key) {
      if (COLLECTIONS.includes(key)) noteList(key, target[key]);
      else membersWritten.add(key);
      return delete target[key];
    }
  });

  targetOf.set(view, doc);

  /*
   * The operations of what was noted, each with a stamp of its own from `nextStamp()`, and the
   * members beside the collections that were written ({ name: value, undefined when taken off }).
   */
  function finish(nextStamp) {
    const ops = [];
    for (const collection of COLLECTIONS) {
      const before = listsBefore.get(collection);
      const now = before ? byId(doc[collection]) : null;
      const records = written.get(collection) || new Map();
      if (before) {
        for (const [id, record] of now) if (!before.has(id)) ops.push(createOperation(collection, record, nextStamp()));
        for (const [id, record] of before) {
          if (now.has(id)) continue;
          const was = records.has(record) ? JSON.parse(records.get(record)) : record;
          ops.push(deleteOperation(collection, { ...was, id }, nextStamp()));
        }
      }
      for (const [record, json] of records) {
        // Records added, removed or put in place of another are settled with their list.
        if (!hasId(record) || (before && (before.get(record.id) !== record || now.get(record.id) !== record))) continue;
        const op = setOperation(collection, JSON.parse(json), record, nextStamp());
        if (op) ops.push(op);
      }
      if (before) {
        // A record of an id put in place of the one that stood there.
        for (const [id, record] of now) {
          const was = before.get(id);
          if (!was || was === record) continue;
          const op = setOperation(collection, records.has(was) ? JSON.parse(records.get(was)) : was, record, nextStamp());
          if (op) ops.push(op);
        }
      }
    }
    const members = {};
    for (const name of membersWritten) members[name] = Object.hasOwn(doc, name) ? copyValue(doc[name]) : undefined;
    return { ops, members };
  }

  return { view, finish };
}
