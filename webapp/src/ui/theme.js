// The light or dark theme, a setting of the device; the login page's script applies it before the
// first paint.
import { THEMEKEY, readKey, writeKey } from '../store/local-keys.js';

export function applyTheme() {
  document.body.classList.toggle('light', readKey(THEMEKEY) === 'light');
}

export function toggleTheme() {
  const light = document.body.classList.toggle('light');
  writeKey(THEMEKEY, light ? 'light' : 'dark');
}
