/*
 * Tenants' pictures live in a store of their own, one record each; the tenant record names its
 * pictures by reference ("stored-image:KEY"). Backups and older documents hold the pictures inline
 * as data URLs; this module tells the two apart and lists what a document refers to.
 */

export const IMAGE_FIELDS = ['photo', 'idFront', 'idBack', 'extra1', 'extra2', 'signature'];

const PREFIX = 'stored-image:';

export function imageReference(key) {
  return PREFIX + key;
}

// The key a value refers to, or null for anything else (a data URL, a file path, empty text).
export function referencedKey(value) {
  return typeof value === 'string' && value.startsWith(PREFIX) ? value.slice(PREFIX.length) : null;
}

// Only data URLs that base64 text can give back exactly are moved out, so a backup made from the
// store holds the very text the landlord's picture had.
const MOVABLE = /^(data:[^;,]*;base64,)([A-Za-z0-9+/]*={0,2})$/;

export function movableDataUrl(value) {
  if (typeof value !== 'string' || !value.startsWith('data:')) return null;
  const match = MOVABLE.exec(value);
  return match ? { head: match[1], base64: match[2] } : null;
}

// Calls `visit(tenant, field, value)` for every picture field of every tenant.
export function eachImageField(doc, visit) {
  const tenants = doc && Array.isArray(doc.tenants) ? doc.tenants : [];
  for (const tenant of tenants) {
    if (!tenant || typeof tenant !== 'object') continue;
    for (const field of IMAGE_FIELDS) visit(tenant, field, tenant[field]);
  }
}

export function referencedKeys(doc) {
  const keys = new Set();
  eachImageField(doc, (tenant, field, value) => {
    const key = referencedKey(value);
    if (key !== null) keys.add(key);
  });
  return keys;
}

export function holdsInlineImages(doc) {
  let found = false;
  eachImageField(doc, (tenant, field, value) => { if (!found && movableDataUrl(value)) found = true; });
  return found;
}
