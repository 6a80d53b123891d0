// The application's version: it names the service worker's cache, so a new version replaces the
// cached files. The page's own version texts (window bar and footer) must say the same.
export const VERSION = '1.0.0';
