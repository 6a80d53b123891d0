// Turning sync on, joining by link, recovering by words, a new recovery sheet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openLabel, readSyncFragment, secretFromWords } from '../../webapp/src/logic/sync-keys.js';
import { enableSync, joinByLink, newRecoverySheet, offerJoin, recoverByWords } from '../../webapp/src/logic/sync-setup.js';
import { fakeSyncServer } from './lib/sync-server-fake.mjs';

const SITE = 'https://example.org/';

test('the first device turns sync on; others come in by link or by words, and only so', async () => {
  const server = fakeSyncServer();
  const account = server.account;
  const first = server.transportFor('D1');
  const on = await enableSync({ transport: first, account, device: 'D1', label: 'Office', siteUrl: SITE });
  assert.equal(on.ok, true);
  assert.equal(on.series, '');
  assert.equal(on.words.length, 12);
  assert.deepEqual((await enableSync({ transport: first, account, device: 'D1', label: 'x', siteUrl: SITE })).code, 'enabled');
  const status = await first.request('status', {});
  assert.equal(await openLabel(on.dataKey, account, 'D1', status.devices[0].label), 'Office');

  const offer = await offerJoin({ transport: first, dataKey: on.dataKey, account, siteUrl: SITE });
  const fragment = readSyncFragment(new URL(offer.link).hash);
  const joined = await joinByLink({ transport: server.transportFor('D2'), account, device: 'D2', label: 'Phone', fragment });
  assert.deepEqual([joined.ok, joined.series], [true, 'A']);
  assert.deepEqual(joined.dataKey, on.dataKey);
  assert.equal((await joinByLink({ transport: server.transportFor('D3'), account, device: 'D3', label: 'x', fragment })).code, 'not_found', 'a link serves once');

  const recovered = await recoverByWords({ transport: server.transportFor('D4'), account, device: 'D4', label: 'New', secret: secretFromWords(on.words.join(' ')) });
  assert.deepEqual([recovered.ok, recovered.series], [true, 'B']);
  assert.deepEqual(recovered.dataKey, on.dataKey);

  const sheet = await newRecoverySheet({ transport: first, dataKey: on.dataKey, account, siteUrl: SITE });
  const refused = [
    ['the old words', secretFromWords(on.words.join(' ')), 'keys'],
    ['no words', null, 'keys']
  ];
  for (const [name, secret, code] of refused) {
    assert.equal((await recoverByWords({ transport: server.transportFor('D5'), account, device: 'D5', label: 'x', secret })).code, code, name);
  }
  const again = await recoverByWords({ transport: server.transportFor('D5'), account, device: 'D5', label: 'x', secret: readSyncFragment(new URL(sheet.link).hash).secret });
  assert.deepEqual(again.dataKey, on.dataKey);
  const offline = server.transportFor('D6');
  offline.faults.offline = true;
  assert.equal((await recoverByWords({ transport: offline, account, device: 'D6', label: 'x', secret: secretFromWords(sheet.words.join(' ')) })).code, 'offline');
});
