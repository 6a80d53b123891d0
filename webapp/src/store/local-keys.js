// localStorage can be switched off or full; a failed read or write must not stop the page.

export const LANGKEY = 'tovra_house_rent_lang_v1';
export const THEMEKEY = 'tovra_house_rent_theme_v1';
export const AUTHKEY = 'tovra_house_rent_auth_v1';
export const DEVKEY = 'tovra_house_rent_device_v1';
// The building this device shows (empty: all buildings); a setting of the device, not of the data.
export const BUILDINGKEY = 'tovra_house_rent_building_v1';
// Password verifiers for logging in without the account server, by phone (logic/password-check.js).
export const VERIFIERKEY = 'tovra_house_rent_offline_login_v1';

export function readKey(key) {
  try { return localStorage.getItem(key); } catch (e) { return null; }
}

export function writeKey(key, value) {
  try { localStorage.setItem(key, value); return true; } catch (e) { return false; }
}

export function removeKey(key) {
  try { localStorage.removeItem(key); } catch (e) { /* nothing stored to remove */ }
}

export function keysStartingWith(prefix) {
  try {
    const keys = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key !== null && key.startsWith(prefix)) keys.push(key);
    }
    return keys;
  } catch (e) {
    return [];
  }
}
