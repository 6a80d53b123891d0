// Sync's keys and sealed envelopes: what is sealed opens with the same key and header only.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import {
  fromBase64Url, makeDataKey, makeJoinOffer, makeKeyRecord, makeRecoverySecret, openKeyRecord, openLabel, readSyncFragment,
  recoveryLink, recoveryWords, sealLabel, secretFromWords, takeJoinOffer, toBase64Url
} from '../../webapp/src/logic/sync-keys.js';
import {
  CHUNK_BYTES, openChunk, openEnvelope, packPicture, packSnapshot, padGroup, sealChunk, sealGroup, sizeClass, unpackPicture,
  unpackSnapshot, unpadGroup
} from '../../webapp/src/logic/sync-envelope.js';
import { base64ToBytes, bytesToBase64 } from '../../webapp/src/logic/base64.js';

const ACCOUNT = '0123456789abcdef0123456789abcdef';
// The first vector of the BIP39 English test vectors: 16 zero bytes.
const ZERO_WORDS = 'abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about';

test('recovery words: twelve words both ways, read as typed or pasted', () => {
  assert.deepEqual(recoveryWords(new Uint8Array(16)), ZERO_WORDS.split(' '));
  const cases = [
    [ZERO_WORDS, true],
    ['  ABANDON abandon\nabandon\tabandon abandon  abandon\r\nabandon abandon abandon abandon Abandon ABOUT \n', true],
    ['1. abandon 2. abandon 3) abandon 4 abandon 5 abandon 6 abandon 7 abandon 8 abandon 9 abandon 10 abandon 11 abandon 12 about', true],
    ['abandon, abandon, abandon, abandon, abandon, abandon, abandon, abandon, abandon, abandon, abandon, about', true],
    [ZERO_WORDS.replace('about', 'abandon'), false], // checksum
    [ZERO_WORDS.replace('about', 'abouts'), false], // not a word of the list
    [ZERO_WORDS.split(' ').slice(0, 11).join(' '), false],
    [`${ZERO_WORDS} about`, false],
    ['', false],
    [null, false]
  ];
  for (const [text, valid] of cases) {
    const secret = secretFromWords(text);
    assert.equal(secret !== null, valid, String(text));
    if (valid) assert.deepEqual([...secret], new Array(16).fill(0));
  }
  fc.assert(fc.property(fc.uint8Array({ minLength: 16, maxLength: 16 }), (secret) => {
    assert.deepEqual(secretFromWords(recoveryWords(secret).join('\n').toUpperCase()), secret);
  }), { numRuns: 200 });
});

test('links carry the secret in the fragment, and the fragment is read back or refused', async () => {
  const secret = makeRecoverySecret();
  const link = recoveryLink('https://example.org', secret);
  assert.match(link, /^https:\/\/example\.org\/#recover=[A-Za-z0-9_-]{22}$/);
  assert.deepEqual(readSyncFragment(new URL(link).hash), { kind: 'recover', secret });
  assert.match(recoveryLink('file:///C:/app/index.html#old', secret), /^file:\/\/\/C:\/app\/index\.html#recover=/);
  const offer = await makeJoinOffer(makeDataKey(), ACCOUNT, 'http://127.0.0.1:8080/');
  const join = readSyncFragment(new URL(offer.link).hash);
  assert.equal(join.kind, 'join');
  assert.equal(join.join, offer.join);
  for (const hash of ['', '#', '#recover=', '#recover=abc', `#recover=${toBase64Url(new Uint8Array(17))}`, '#recover=a+b/', `#join=${offer.join}`,
    `#join=XYZ.${toBase64Url(secret)}`, `#other=${toBase64Url(secret)}`, null]) {
    assert.equal(readSyncFragment(hash), null, String(hash));
  }
  assert.equal(fromBase64Url('a'), null);
});

test('the key record opens with the right words and account only', async () => {
  const dataKey = makeDataKey();
  const secret = makeRecoverySecret();
  const record = await makeKeyRecord(dataKey, secret, ACCOUNT);
  assert.deepEqual(await openKeyRecord(record, secret, ACCOUNT), dataKey);
  assert.deepEqual(await openKeyRecord(JSON.parse(record), secretFromWords(recoveryWords(secret).join(' ')), ACCOUNT), dataKey);
  const sealed = base64ToBytes(JSON.parse(record).recovery);
  sealed[20] ^= 1;
  const damaged = JSON.stringify({ v: 1, recovery: bytesToBase64(sealed) });
  const refused = [
    [record, makeRecoverySecret(), ACCOUNT],
    [record, secret, 'another-account'],
    [damaged, secret, ACCOUNT],
    ['{"v":2,"recovery":""}', secret, ACCOUNT],
    ['not json', secret, ACCOUNT],
    [null, secret, ACCOUNT],
    [record, new Uint8Array(15), ACCOUNT]
  ];
  for (const [text, key, account] of refused) assert.equal(await openKeyRecord(text, key, account), null);
});

test('a join offer opens with its link secret, join id and account only', async () => {
  const dataKey = makeDataKey();
  const offer = await makeJoinOffer(dataKey, ACCOUNT, 'https://example.org/');
  const { join, secret } = readSyncFragment(new URL(offer.link).hash);
  assert.deepEqual(await takeJoinOffer(offer.wrapped, secret, join, ACCOUNT), dataKey);
  const other = await makeJoinOffer(dataKey, ACCOUNT, 'https://example.org/');
  assert.equal(await takeJoinOffer(offer.wrapped, secret, other.join, ACCOUNT), null);
  assert.equal(await takeJoinOffer(offer.wrapped, makeRecoverySecret(), join, ACCOUNT), null);
  assert.equal(await takeJoinOffer(offer.wrapped, secret, join, 'other'), null);
  assert.equal(await takeJoinOffer('%%%', secret, join, ACCOUNT), null);
});

test('device labels open for their account and device only', async () => {
  const dataKey = makeDataKey();
  const sealed = await sealLabel(dataKey, ACCOUNT, 'D1', 'অফিসের ল্যাপটপ');
  assert.equal(await openLabel(dataKey, ACCOUNT, 'D1', sealed), 'অফিসের ল্যাপটপ');
  assert.equal(await openLabel(dataKey, ACCOUNT, 'D2', sealed), null);
  assert.equal(await openLabel(makeDataKey(), ACCOUNT, 'D1', sealed), null);
});

test('padding fills the size classes, so only the class of a change shows', () => {
  const table = [[0, 512], [492, 512], [493, 2048], [2028, 2048], [2029, 8192], [131052, 131072], [131053, 262144], [300000, 393216]];
  for (const [json, size] of table) assert.equal(sizeClass(json), size, String(json));
  for (const length of [0, 1, 492, 493, 5000]) {
    const json = new Uint8Array(length).fill(65);
    const plain = padGroup(json);
    assert.equal(plain.length + 16, sizeClass(length));
    assert.deepEqual(unpadGroup(plain), json);
  }
  const plain = padGroup(new Uint8Array(10).fill(65));
  plain[plain.length - 1] = 1;
  assert.equal(unpadGroup(plain), null);
  assert.equal(unpadGroup(padGroup(new Uint8Array(10)).subarray(0, 300)), null);
});

const HEADER = { account: ACCOUNT, device: 'D1', seq: 7, stamp: '001789000000000-00000-D1.W1' };
const GROUP = { ops: [{ op: 'set', collection: 'units', id: 'U-1', fields: { rent: 12000 }, stamp: HEADER.stamp, device: 'D1.W1' }], members: { 'settings/language': { value: 'en', stamp: HEADER.stamp } } };

test('an envelope opens with its header only: a changed byte, seq, device, stamp or account is refused', async () => {
  const dataKey = makeDataKey();
  const sealed = await sealGroup(dataKey, HEADER, GROUP);
  assert.deepEqual(Object.keys(sealed).sort(), ['data', 'seq', 'stamp', 'v']);
  assert.equal(base64ToBytes(sealed.data).length, 12 + 512);
  const handed = { ...sealed, device: HEADER.device };
  assert.deepEqual(await openEnvelope(dataKey, ACCOUNT, handed), GROUP);
  const flipped = base64ToBytes(sealed.data);
  flipped[40] ^= 0x10;
  const other = await sealGroup(dataKey, { ...HEADER, seq: 8 }, GROUP);
  const refused = [
    ['a changed byte', ACCOUNT, { ...handed, data: bytesToBase64(flipped) }],
    ['another seq', ACCOUNT, { ...handed, seq: 8 }],
    ['another device', ACCOUNT, { ...handed, device: 'D2' }],
    ['another stamp', ACCOUNT, { ...handed, stamp: '001789000000001-00000-D1.W1' }],
    ['another account', 'fedcba9876543210fedcba9876543210', handed],
    ['another version', ACCOUNT, { ...handed, v: 2 }],
    ['data of another seq under this seq', ACCOUNT, { ...handed, data: other.data }],
    ['not base64', ACCOUNT, { ...handed, data: '@@@@' }],
    ['cut short', ACCOUNT, { ...handed, data: bytesToBase64(base64ToBytes(sealed.data).subarray(0, 100)) }]
  ];
  for (const [name, account, envelope] of refused) assert.equal(await openEnvelope(dataKey, account, envelope), null, name);
  assert.equal(await openEnvelope(makeDataKey(), ACCOUNT, handed), null, 'another key');
});

test('envelopes of random groups open to the same group', async () => {
  const dataKey = makeDataKey();
  await fc.assert(fc.asyncProperty(fc.array(fc.record({ note: fc.string({ maxLength: 3000 }), n: fc.integer() }), { maxLength: 5 }), fc.nat(1000), async (notes, seq) => {
    const group = { ops: notes.map((fields, i) => ({ op: 'set', collection: 'units', id: `U-${i}`, fields: { ...fields }, stamp: HEADER.stamp, device: 'D1.W1' })), members: {} };
    const sealed = await sealGroup(dataKey, { ...HEADER, seq }, group);
    assert.deepEqual(await openEnvelope(dataKey, ACCOUNT, { ...sealed, device: 'D1' }), group);
  }), { numRuns: 40 });
});

test('blob chunks open under their blob, index and count only; snapshots and pictures pack both ways', async () => {
  const dataKey = makeDataKey();
  const where = { account: ACCOUNT, blob: 'snap-1', index: 1, count: 3 };
  const bytes = new Uint8Array(CHUNK_BYTES).map((_, i) => i % 251);
  const sealed = await sealChunk(dataKey, where, bytes);
  assert.deepEqual(await openChunk(dataKey, where, sealed), bytes);
  for (const moved of [{ index: 2 }, { count: 2 }, { blob: 'snap-2' }, { account: 'x' }]) {
    assert.equal(await openChunk(dataKey, { ...where, ...moved }, sealed), null, JSON.stringify(moved));
  }
  const snapshot = { doc: { units: [{ id: 'U-1' }] }, meta: { records: {} }, applied: { D1: 4 }, position: 9, chain: 'ab' };
  assert.deepEqual(unpackSnapshot(packSnapshot(snapshot)), snapshot);
  assert.equal(unpackSnapshot(new Uint8Array([1, 2, 3])), null);
  const picture = { head: 'data:image/jpeg;base64,', bytes: new Uint8Array([255, 216, 255, 0]) };
  assert.deepEqual(unpackPicture(packPicture(picture)), picture);
});
