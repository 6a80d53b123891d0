// Pictures by reference and inline: which data URLs move into the picture store and come back
// exactly, and what a document refers to.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bytesToBase64, base64ToBytes, isCanonicalBase64 } from '../../webapp/src/logic/base64.js';
import {
  holdsInlineImages, imageReference, movableDataUrl, referencedKey, referencedKeys
} from '../../webapp/src/logic/stored-images.js';

test('base64 both ways; only canonical text is taken as movable, so a backup gives back the same characters', () => {
  for (let length = 0; length < 40; length++) {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 151 + length) & 255);
    const text = bytesToBase64(bytes);
    assert.deepEqual([isCanonicalBase64(text), [...base64ToBytes(text)]], [true, [...bytes]], String(length));
  }
  const big = new Uint8Array(200000).map((_, i) => i & 255);
  assert.equal(base64ToBytes(bytesToBase64(big)).length, 200000);
  for (const text of ['QR==', 'QUF=', 'abc', 'QQ=', 'Q Q==', '====', 'QQ==QQ==']) assert.equal(isCanonicalBase64(text), false, text);
});

test('which values are references, which data URLs can move', () => {
  const cases = [
    ['stored-image:IMG-1', 'IMG-1', null],
    ['data:image/jpeg;base64,/9j/4AAQ', null, { head: 'data:image/jpeg;base64,', base64: '/9j/4AAQ' }],
    ['data:image/png;base64,iVBORw==', null, { head: 'data:image/png;base64,', base64: 'iVBORw==' }],
    ['data:image/svg+xml,<svg/>', null, null],
    ['data:image/jpeg;base64,not base64!', null, null],
    ['assets/id-front.svg', null, null],
    ['', null, null],
    [undefined, null, null]
  ];
  for (const [value, key, movable] of cases) assert.deepEqual([referencedKey(value), movableDataUrl(value)], [key, movable], String(value));
  assert.equal(imageReference('IMG-9'), 'stored-image:IMG-9');
});

test('a document lists the pictures it refers to and tells whether some are still inline', () => {
  const doc = {
    tenants: [
      { photo: 'stored-image:A', idFront: 'stored-image:B', idBack: '', signature: 'stored-image:A' },
      null,
      { photo: 'assets/photo-placeholder.svg', extra1: 'stored-image:C', note: 'stored-image:NOT-A-PICTURE-FIELD' }
    ]
  };
  assert.deepEqual([...referencedKeys(doc)].sort(), ['A', 'B', 'C']);
  assert.equal(holdsInlineImages(doc), false);
  doc.tenants[2].extra2 = 'data:image/jpeg;base64,/9j/';
  assert.equal(holdsInlineImages(doc), true);
  assert.deepEqual([...referencedKeys({ tenants: 'x' })], []);
  assert.deepEqual([...referencedKeys(undefined)], []);
});
