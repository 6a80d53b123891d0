// The backup text made in parts is the very text of JSON.stringify(doc, null, 2).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backupParts } from '../../webapp/src/logic/backup-text.js';

test('in parts, character for character the two-space JSON of the document', async () => {
  const docs = [
    { tenants: [] },
    { settings: { name: 'A' }, tenants: [{ id: 'T1', name: 'রহিম "ভাই"\n\tলাইন 😀', family: ['x', { deep: [1, null] }] }], units: [] },
    { a: 1, tenants: [{ id: 'T1' }, { id: 'T2', photo: 'data:image/jpeg;base64,/9j/' }, null, {}, []], after: { kept: true } },
    { early: ['\u0000tenants\u0000'], tenants: [{ text: '    "\u0000tenants\u0000"' }], z: '\u0000tenants\u0000' },
    { tenants: 'not a list' },
    { extra: [], tenants: [{ n: 1 }], leases: [[]] }
  ];
  for (const doc of docs) {
    assert.equal((await backupParts(doc)).join(''), JSON.stringify(doc, null, 2), JSON.stringify(doc));
  }
});

test('each tenant passes through the given function, pictures inline', async () => {
  const doc = { tenants: [{ id: 'T1', photo: 'stored-image:K' }], units: [] };
  const parts = await backupParts(doc, async (tenant) => ({ ...tenant, photo: 'data:image/jpeg;base64,AAAA' }));
  assert.equal(parts.join(''), JSON.stringify({ tenants: [{ id: 'T1', photo: 'data:image/jpeg;base64,AAAA' }], units: [] }, null, 2));
  assert.equal(doc.tenants[0].photo, 'stored-image:K', 'the document itself is left alone');
});
