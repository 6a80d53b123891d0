// Who makes a change: this device (kept in localStorage, also named to the account server) and,
// within it, this window, so that two windows of one device are told apart in the history.
import { DEVKEY, readKey, writeKey } from './local-keys.js';
import { randomDigits } from '../logic/ids.js';

export function deviceId() {
  let id = readKey(DEVKEY);
  if (!id) {
    id = 'DEV-' + randomDigits(8);
    writeKey(DEVKEY, id);
  }
  return id;
}

let thisWindow = null;

// A text the change log's clock accepts (letters, digits and . _ : -), whatever the stored device id holds.
export function windowId() {
  if (!thisWindow) {
    const device = deviceId().replace(/[^A-Za-z0-9._:-]/g, '').slice(0, 40) || 'DEV';
    thisWindow = `${device}.W${randomDigits(6)}`;
  }
  return thisWindow;
}
