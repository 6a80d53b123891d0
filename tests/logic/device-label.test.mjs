// A device's name in the sync devices list, from its browser's own description.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deviceLabel } from '../../webapp/src/logic/device-label.js';

test('the kind of machine and the program', () => {
  const cases = [
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0', true, 'Windows PC • PC app'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0', false, 'Windows PC • Edge'],
    ['Mozilla/5.0 (Linux; Android 13; SM-A125F) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36', false, 'Android phone • Chrome'],
    ['Mozilla/5.0 (Linux; Android 13; SM-T500) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36', false, 'Android tablet • Chrome'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1', false, 'iPhone • Safari'],
    ['Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0', false, 'Linux PC • Firefox'],
    ['', false, 'Device • browser'],
    [undefined, false, 'Device • browser']
  ];
  for (const [agent, installed, label] of cases) assert.equal(deviceLabel(agent, installed), label, String(agent));
});
