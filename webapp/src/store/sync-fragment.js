// A join or recovery link (`#join=...`, `#recover=...`) carries a secret in the address's fragment,
// which browsers never send to a server. Start-up takes it out of the address bar at once (so it is
// neither bookmarked nor left in the history) and keeps it for this tab only, until the login after
// which it is used.
const FRAGMENT_KEY = 'tovra_house_rent_sync_link_v1';
const LINK = /^#(join|recover)=[A-Za-z0-9._-]{1,200}$/;

let kept = null;

export function takeLinkFromAddress() {
  const hash = typeof location.hash === 'string' ? location.hash : '';
  if (!/^#(join|recover)=/.test(hash)) return;
  history.replaceState(history.state, '', location.pathname + location.search);
  if (!LINK.test(hash)) return;
  kept = hash;
  try { sessionStorage.setItem(FRAGMENT_KEY, hash); } catch (e) { /* kept in memory for this page */ }
}

// The kept fragment ("#join=..." or "#recover=..."), or null.
export function keptLink() {
  if (kept) return kept;
  try { return sessionStorage.getItem(FRAGMENT_KEY); } catch (e) { return null; }
}

export function forgetLink() {
  kept = null;
  try { sessionStorage.removeItem(FRAGMENT_KEY); } catch (e) { /* nothing kept */ }
}
