// The login page runs on a small script of its own (login.js); the application's script (app.js)
// loads when the landlord starts to use the page, or at once when a session or a sync link is kept,
// and announces itself here. Both are classic scripts, so a page opened from a file loads them too.
const READY_EVENT = 'tovra-app-ready';
const FIRST_USE = ['pointerdown', 'keydown', 'focusin'];

let loading = null;

// Called by the application once it has started: what the login page hands a login over to.
export function announceApplication(application) {
  window.tovraApplication = application;
  document.dispatchEvent(new CustomEvent(READY_EVENT));
}

export function applicationStarted() {
  return Boolean(window.tovraApplication);
}

// A promise of the started application; the script is added once, again only after a failed load.
export function loadApplication() {
  if (loading) return loading;
  loading = new Promise((resolve, reject) => {
    if (window.tovraApplication) {
      resolve(window.tovraApplication);
      return;
    }
    document.addEventListener(READY_EVENT, () => resolve(window.tovraApplication), { once: true });
    const script = document.createElement('script');
    script.src = 'app.js';
    script.onerror = () => {
      script.remove();
      loading = null;
      reject(new Error('app.js did not load'));
    };
    document.body.appendChild(script);
  });
  return loading;
}

// The first touch, click, key or focus on the page starts the load, while the landlord types.
export function loadApplicationOnFirstUse() {
  const start = () => {
    FIRST_USE.forEach((type) => document.removeEventListener(type, start, true));
    loadApplication().catch(() => { /* a login asks again and says so */ });
  };
  FIRST_USE.forEach((type) => document.addEventListener(type, start, { capture: true, passive: true }));
}
