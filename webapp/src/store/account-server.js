// The vendor's account endpoint (register, login, password change): one JSON POST per action.
const CONFIG = window.TOVRA_CONFIG || {};

// Marks "the server could not be reached" apart from anything a server could send.
export const OFFLINE = Object.freeze({ ok: false, offline: true });
// A server that has not answered by then counts as unreachable.
const ANSWER_WAIT_MS = 20000;

// OFFLINE only when no answer came (a network error or no answer in time); any answer decides,
// and one that is no success (an error status, a body that is no JSON object) is a refusal.
export async function remoteAuth(action, payload) {
  const stop = new AbortController();
  const timer = setTimeout(() => stop.abort(), ANSWER_WAIT_MS);
  let response;
  try {
    response = await fetch(CONFIG.apiUrl, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(Object.assign({ action }, payload)),
      signal: stop.signal
    });
  } catch (e) {
    clearTimeout(timer);
    return OFFLINE;
  }
  let answer = null;
  try {
    answer = await response.json();
  } catch (e) { /* an answer without a JSON body is still an answer */ }
  clearTimeout(timer);
  if (!answer || typeof answer !== 'object' || Array.isArray(answer)) return { ok: false };
  return response.ok ? answer : { ...answer, ok: false };
}

// The server's own words for a refusal, or `offlineText` when it could not be reached.
export function refusalText(result, offlineText, defaultText) {
  if (result === OFFLINE) return offlineText;
  const message = result.message;
  return message !== undefined && message !== null && String(message) !== '' ? String(message) : defaultText;
}
