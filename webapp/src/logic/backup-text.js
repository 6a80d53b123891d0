/*
 * The backup file's text, exactly `JSON.stringify(doc, null, 2)`, made tenant by tenant: with a
 * thousand tenants' pictures inline it is far longer than one script string may be, so it is
 * handed over in parts (for a Blob). `tenantText(tenant)` gives a tenant as it goes into the file
 * (its pictures inline); it may be async.
 */
const MARK = '\u0000tenants\u0000';

const indented = (text) => text.split('\n').map((line) => '    ' + line).join('\n');

export async function backupParts(doc, tenantText = async (tenant) => tenant) {
  if (!Array.isArray(doc.tenants) || doc.tenants.length === 0) return [JSON.stringify(doc, null, 2)];
  const frame = JSON.stringify({ ...doc, tenants: [MARK] }, null, 2);
  // The top-level member's line, so that the same text elsewhere in the document is never taken.
  const opening = '\n  "tenants": [\n';
  const at = frame.indexOf(opening + '    ' + JSON.stringify(MARK)) + opening.length;
  const parts = [frame.slice(0, at)];
  for (let i = 0; i < doc.tenants.length; i++) {
    // A hole or an undefined member of the list is written as null, as JSON.stringify writes it.
    const tenant = await tenantText(doc.tenants[i]);
    const text = JSON.stringify(tenant === undefined || typeof tenant === 'function' ? null : tenant, null, 2);
    parts.push((i ? ',\n' : '') + indented(text));
  }
  parts.push(frame.slice(at + 4 + JSON.stringify(MARK).length));
  return parts;
}
