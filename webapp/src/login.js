// The login page's own script, small so that the page draws and its forms work at once: the theme,
// the language of the page's texts, the account forms, the install button and the download links.
// The application (main.js, built into app.js) loads after, while the landlord types.
import { useLang } from './logic/language.js';
import { LANGKEY, readKey, writeKey } from './store/local-keys.js';
import { readSession } from './store/session.js';
import { keptLink, takeLinkFromAddress } from './store/sync-fragment.js';
import { bindAccountForms } from './areas/account-forms.js';
import { pointDownloadLinks, prepareInstallButton } from './areas/login-page.js';
import { applicationStarted, loadApplication, loadApplicationOnFirstUse } from './ui/app-loader.js';
import { showPageTexts } from './ui/page-texts.js';
import { applyTheme } from './ui/theme.js';

function showLang(code) {
  useLang(code);
  showPageTexts(code);
}

// A join or recovery link's secret leaves the address bar before anything else runs.
takeLinkFromAddress();
applyTheme();
showLang(readKey(LANGKEY) || 'bn');
// Once started, the application shows and keeps the language for the whole page; this keeps the
// forms' own messages in step with it.
document.addEventListener('click', (event) => {
  const button = event.target instanceof Element ? event.target.closest('[data-lang]') : null;
  if (!button) return;
  if (applicationStarted()) {
    useLang(button.dataset.lang);
    return;
  }
  writeKey(LANGKEY, button.dataset.lang);
  showLang(button.dataset.lang);
});
prepareInstallButton();
pointDownloadLinks();
bindAccountForms({ started: applicationStarted, load: loadApplication });
window.addEventListener('hashchange', () => {
  takeLinkFromAddress();
  if (keptLink()) loadApplication().catch(() => {});
});
const session = readSession();
if ((session && session.user) || keptLink()) loadApplication().catch(() => {});
else loadApplicationOnFirstUse();
