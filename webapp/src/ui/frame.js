// Language, theme, clock and menu of the page's frame.
import { currentLang, useLang } from '../logic/language.js';
import { currentDoc } from '../store/document.js';
import { LANGKEY, readKey, writeKey } from '../store/local-keys.js';
import { $ } from './dom.js';
import { showPageTexts } from './page-texts.js';
import { toggleTheme } from './theme.js';
import { refreshSaveWarning } from './save-warning.js';
import { refreshNewerVersion } from './newer-version.js';
import { refreshMergeNotice } from './merge-notice.js';
import { drawPage } from './shell.js';

export function setLang(code) {
  useLang(code);
  writeKey(LANGKEY, code);
  showPageTexts(code);
  refreshPageLanguage();
}

// The application takes the language the login page's script has already shown; the window's title
// follows through `drawPage`.
export function startLang() {
  useLang(readKey(LANGKEY) || 'bn');
  refreshPageLanguage();
}

function refreshPageLanguage() {
  refreshSaveWarning();
  refreshNewerVersion();
  refreshMergeNotice();
  if (currentDoc()) drawPage();
}

export function startClock() {
  setInterval(() => {
    const clock = $('#clock');
    if (clock) {
      // A 24-hour clock: Bengali has no AM/PM of its own in the browser's formats.
      clock.textContent = new Date().toLocaleString(currentLang() === 'bn' ? 'bn-BD' : 'en-GB', { dateStyle: 'medium', timeStyle: 'short', hourCycle: 'h23' });
    }
  }, 1000);
}

export const frameWiring = {
  actions: [
    ['data-lang', (button) => setLang(button.dataset.lang)],
    ['toggleTheme', toggleTheme]
  ]
};
