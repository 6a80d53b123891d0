// The password verifier kept for logging in without the account server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ITERATIONS, OFFLINE_MATCH, OFFLINE_MISMATCH, OFFLINE_UNKNOWN,
  checkOffline, deriveHash, makeVerifier, phoneKey, sameBytes, withVerifier
} from '../../webapp/src/logic/password-check.js';

const FEW = 1000;
const USER = { id: 3, name: 'রহিমা খাতুন', phone: '01711223344' };
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const bytesOf = (base64) => Buffer.from(base64, 'base64');
const changed = (verifier, members) => ({ [verifier.phone]: { ...verifier, ...members } });

test('PBKDF2-SHA-256 as published, the iteration count honoured', async () => {
  const cases = [
    [1, '120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b'],
    [2, 'ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43'],
    [4096, 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a']
  ];
  for (const [iterations, expected] of cases) {
    assert.equal(hex(await deriveHash('password', new TextEncoder().encode('salt'), iterations)), expected, String(iterations));
  }
});

test('a verifier holds a random 16-byte salt, the hash and its count, never the password', async () => {
  const first = await makeVerifier(' ০১৭১১-২২৩৩৪৪ ', 'bari-bhara', USER);
  const second = await makeVerifier('01711223344', 'bari-bhara', USER);
  assert.deepEqual(Object.keys(first), ['phone', 'user', 'iterations', 'salt', 'hash', 'form']);
  assert.deepEqual([first.phone, first.user, first.iterations, first.form], ['01711223344', USER, ITERATIONS, 'NFC']);
  assert.equal(ITERATIONS, 600000);
  assert.deepEqual([bytesOf(first.salt).length, bytesOf(first.hash).length], [16, 32]);
  assert.ok(!JSON.stringify(first).includes('bari-bhara'));
  assert.notEqual(first.salt, second.salt);
  assert.notEqual(first.hash, second.hash);
  assert.equal(hex(await deriveHash('bari-bhara', bytesOf(first.salt), ITERATIONS)), hex(bytesOf(first.hash)));
});

test('an offline check: the phone picks the verifier, the password must give its hash', async () => {
  const kept = await makeVerifier('01711223344', 'bari-bhara', USER, FEW);
  const other = await makeVerifier('01711223344', 'bari-bhara', USER, FEW);
  const verifiers = withVerifier({}, kept);
  const flipped = bytesOf(kept.hash);
  flipped[31] ^= 1;
  const cases = [
    ['right password', verifiers, '01711223344', 'bari-bhara', OFFLINE_MATCH],
    ['Bengali digits, blanks and dashes', verifiers, ' ০১৭১১ ২২৩-৩৪৪ ', 'bari-bhara', OFFLINE_MATCH],
    ['country code', verifiers, '+880 1711-223344', 'bari-bhara', OFFLINE_MATCH],
    ['wrong password', verifiers, '01711223344', 'bari-bhar', OFFLINE_MISMATCH],
    ['password with a blank more', verifiers, '01711223344', 'bari-bhara ', OFFLINE_MISMATCH],
    ['other phone', verifiers, '01811223344', 'bari-bhara', OFFLINE_UNKNOWN],
    ['nothing kept', {}, '01711223344', 'bari-bhara', OFFLINE_UNKNOWN],
    ['no store at all', null, '01711223344', 'bari-bhara', OFFLINE_UNKNOWN],
    ['a name of every object', verifiers, 'constructor', 'bari-bhara', OFFLINE_UNKNOWN],
    ['salt of another verifier', changed(kept, { salt: other.salt }), '01711223344', 'bari-bhara', OFFLINE_MISMATCH],
    ['tampered hash', changed(kept, { hash: flipped.toString('base64') }), '01711223344', 'bari-bhara', OFFLINE_MISMATCH],
    ['shortened hash', changed(kept, { hash: bytesOf(kept.hash).subarray(0, 16).toString('base64') }), '01711223344', 'bari-bhara', OFFLINE_MISMATCH],
    ['count raised after the fact', changed(kept, { iterations: FEW + 1 }), '01711223344', 'bari-bhara', OFFLINE_MISMATCH],
    ['count of 0', changed(kept, { iterations: 0 }), '01711223344', 'bari-bhara', OFFLINE_UNKNOWN],
    ['count as text', changed(kept, { iterations: String(FEW) }), '01711223344', 'bari-bhara', OFFLINE_UNKNOWN],
    ['salt that is no base64', changed(kept, { salt: '**' }), '01711223344', 'bari-bhara', OFFLINE_UNKNOWN],
    ['no user', changed(kept, { user: null }), '01711223344', 'bari-bhara', OFFLINE_UNKNOWN]
  ];
  for (const [name, store, phone, password, verdict] of cases) {
    const result = await checkOffline(store, phone, password);
    assert.deepEqual(result, verdict === OFFLINE_MATCH ? { verdict, user: USER } : { verdict }, name);
  }
});

test('a password matches in either form a keyboard types a letter; a verifier kept before takes it as typed', async () => {
  const composed = 'বাড়ি-ভাড়া-\u09DF';  // য় as one code point
  const decomposed = 'বাড়ি-ভাড়া-\u09AF\u09BC';  // য as another keyboard types it, with its nukta
  const kept = await makeVerifier('01711223344', composed, USER, FEW);
  const salt = bytesOf(kept.salt);
  const before = { ...kept, hash: Buffer.from(await deriveHash(composed, salt, FEW)).toString('base64') };
  delete before.form;
  const cases = [
    ['typed as kept', kept, composed, OFFLINE_MATCH],
    ['typed by the other keyboard', kept, decomposed, OFFLINE_MATCH],
    ['another letter', kept, 'বাড়ি-ভাড়া-\u09AF', OFFLINE_MISMATCH],
    ['a verifier from before, typed as then', before, composed, OFFLINE_MATCH],
    ['a verifier from before, typed otherwise', before, decomposed, OFFLINE_MISMATCH]
  ];
  for (const [name, verifier, password, verdict] of cases) {
    assert.equal((await checkOffline(withVerifier({}, verifier), '01711223344', password)).verdict, verdict, name);
  }
});

test('one verifier per phone: a later login replaces its own, others stay', async () => {
  const first = await makeVerifier('01711223344', 'old', USER, FEW);
  const neighbour = await makeVerifier('01911000000', 'other', { id: 9 }, FEW);
  const again = await makeVerifier('+8801711223344', 'new', USER, FEW);
  const verifiers = withVerifier(withVerifier(withVerifier({}, first), neighbour), again);
  assert.deepEqual(Object.keys(verifiers), ['01711223344', '01911000000']);
  const cases = [['01711223344', 'old', OFFLINE_MISMATCH], ['01711223344', 'new', OFFLINE_MATCH], ['01911000000', 'other', OFFLINE_MATCH]];
  for (const [phone, password, verdict] of cases) assert.equal((await checkOffline(verifiers, phone, password)).verdict, verdict, password);
});

test('phone keys and the byte comparison', () => {
  const keys = [['01711223344', '01711223344'], ['০১৭১১২২৩৩৪৪', '01711223344'], ['00880 1711 223344', '01711223344'],
    [' 017 ', '017'], [' admin ', 'admin']];
  for (const [typed, key] of keys) assert.equal(phoneKey(typed), key, typed);
  const pairs = [[[], [], true], [[1, 2, 3], [1, 2, 3], true], [[0, 2, 3], [1, 2, 3], false], [[1, 2, 3], [1, 2, 4], false],
    [[1, 2], [1, 2, 0], false], [[1, 2, 0], [1, 2], false]];
  for (const [a, b, same] of pairs) assert.equal(sameBytes(Uint8Array.from(a), Uint8Array.from(b)), same, `${a} / ${b}`);
});
