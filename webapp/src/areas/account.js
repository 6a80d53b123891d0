// The session kept on this device: entering the application after a login (the login page's forms,
// areas/account-forms.js, hand it over), entering again with a kept session, and logging out.
import { forgetSession, readSession, writeSession } from '../store/session.js';
import { deviceId } from '../store/device.js';
import { $ } from '../ui/dom.js';
import { showWindowTitle } from '../ui/shell.js';
import { showAuth } from './account-forms.js';
import { hideWorkspace, showWorkspace } from './start-choice.js';

const CONFIG = window.TOVRA_CONFIG || {};

// `session`: the token of an online login; otherwise the one kept for the same account stays.
export function enter(user, offline, session) {
  const kept = readSession();
  const sameAccount = kept && kept.user && user && kept.user.id === user.id;
  const token = typeof session === 'string' && session !== '' ? session : sameAccount ? kept.session : undefined;
  const record = { user, deviceId: deviceId(), offline: offline === true, last: new Date().toISOString() };
  if (typeof token === 'string' && token !== '') record.session = token;
  writeSession(record);
  $('#loginPage').classList.add('hidden');
  showWorkspace();
  document.dispatchEvent(new CustomEvent('tovra-entered'));
}

export function leave() {
  forgetSession();
  hideWorkspace();
  $('#loginPage').classList.remove('hidden');
  showAuth('login');
  showWindowTitle();
}

// A session stored by an earlier login opens the shell without asking again.
export function reenter() {
  const record = readSession();
  if (record && record.user) enter(record.user, true);
}

export function siteFootText() {
  return 'TovraSoft • ' + String(CONFIG.siteUrl || '').replace(/^https?:\/\//, '');
}

export const accountWiring = {
  actions: [
    ['logout', leave]
  ]
};
