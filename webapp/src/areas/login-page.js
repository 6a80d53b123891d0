// The login page's install button and download links, set up by its own script: the browser's
// install offer can come before the application has loaded.
import { $ } from '../ui/query.js';

const CONFIG = window.TOVRA_CONFIG || {};

export function prepareInstallButton() {
  const button = $('#pwaInstallBtn');
  let offer = null;
  window.addEventListener('beforeinstallprompt', (event) => {
    event.preventDefault();
    offer = event;
    button.classList.remove('hidden');
  });
  // The offer is dropped before prompting: the browser allows one prompt per offer.
  button.onclick = async () => {
    if (!offer) return;
    const kept = offer;
    offer = null;
    try {
      await kept.prompt();
      await kept.userChoice;
    } catch (e) { /* the browser refused to prompt; nothing to undo */ }
  };
}

export function pointDownloadLinks() {
  if (!CONFIG.desktopDownload) return;
  $('#desktopDownloadLogin').href = CONFIG.desktopDownload;
  $('#desktopInstallerTop').href = CONFIG.desktopDownload;
}
