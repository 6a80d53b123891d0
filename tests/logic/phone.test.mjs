// Mobile numbers: the cases the page and the account server share (tests/cases/phones.json), and
// search looking past whatever the number reader looks past.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { PHONE_PROBLEMS, normalisePhone } from '../../webapp/src/logic/phone.js';
import { searchText } from '../../webapp/src/logic/search.js';

const { cases } = JSON.parse(readFileSync(new URL('../cases/phones.json', import.meta.url), 'utf8'));

// What the page gets of a case: its text, or its bytes as the browser decodes them.
const typedText = (entry) => ('bytes' in entry ? new TextDecoder().decode(Buffer.from(entry.bytes, 'hex')) : entry.input);

test('the shared phone cases: Bengali and full-width digits, blanks, every dash and the country code name one number', () => {
  assert.ok(cases.length > 50);
  for (const entry of cases) {
    const label = JSON.stringify(entry);
    assert.ok(('input' in entry) !== ('bytes' in entry), label);
    assert.ok(('phone' in entry) !== ('problem' in entry), label);
    const expected = 'phone' in entry ? { phone: entry.phone } : { problem: PHONE_PROBLEMS[entry.problem] };
    assert.ok(expected.phone || expected.problem, label);
    assert.deepEqual(normalisePhone(typedText(entry)), expected, label);
  }
});

test('whatever the number reader passes over between digits, search passes over too, and the shared cases hold it', () => {
  const inCases = new Set(cases.filter((entry) => 'input' in entry).flatMap((entry) => Array.from(entry.input)));
  let passed = 0;
  for (let code = 0; code <= 0xffff; code += 1) {
    const character = String.fromCharCode(code);
    if (!normalisePhone(`01711${character}000101`).phone) continue;
    passed += 1;
    assert.equal(searchText(`01711${character}000101`), '01711000101', `U+${code.toString(16)}`);
    // So the server's reader is tested on it too.
    assert.ok(inCases.has(character), `U+${code.toString(16)} has no shared case`);
  }
  // The blanks of Unicode, the dot, the brackets and the dashes.
  assert.ok(passed > 30, String(passed));
});
