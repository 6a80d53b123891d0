// Account access: register and login against the vendor's server, the session kept on this device,
// logging in again without the server, the install button and the download links of the login page.
import { tr } from '../logic/language.js';
import { OFFLINE_MATCH, OFFLINE_MISMATCH, OFFLINE_UNKNOWN, checkOffline, makeVerifier } from '../logic/password-check.js';
import { OFFLINE, refusalText, remoteAuth } from '../store/account-server.js';
import { forgetSession, readSession, writeSession } from '../store/session.js';
import { deviceId } from '../store/device.js';
import { keepVerifier, readVerifiers } from '../store/offline-logins.js';
import { $, setInput, textIn } from '../ui/dom.js';
import { showWindowTitle } from '../ui/shell.js';
import { hideWorkspace, showWorkspace } from './start-choice.js';

const CONFIG = window.TOVRA_CONFIG || {};

// The account server refuses shorter passwords for new accounts; the form says so before asking it.
export const MIN_PASSWORD_LENGTH = 8;

// Entering draws the document, so a login answered before start-up has loaded it waits for it.
let dataReady = Promise.resolve();
let dataLoaded = true;

// A refusal or failure looks like an error; progress and success look like information.
function setNotice(text, failed = false) {
  $('#authNotice').textContent = text;
  $('#authNotice').classList.toggle('noticeError', failed);
}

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

export function showAuth(mode) {
  $('#loginForm').classList.toggle('hidden', mode !== 'login');
  $('#registerForm').classList.toggle('hidden', mode !== 'register');
  $('#showLogin').className = mode === 'login' ? 'primary' : 'ghost';
  $('#showRegister').className = mode === 'register' ? 'primary' : 'ghost';
}

async function enterWhenLoaded(user, offline, session) {
  if (!dataLoaded) setNotice(tr('ডেটা লোড হচ্ছে...', 'Loading data...'));
  await dataReady;
  enter(user, offline, session);
}

// Without WebCrypto (a page outside a secure context) no verifier is kept; only the offline login is lost.
export async function rememberPassword(phone, password, user) {
  try {
    keepVerifier(await makeVerifier(phone, password, user));
  } catch (e) { /* the online login goes on */ }
}

async function checkWithoutServer(phone, password) {
  try {
    return await checkOffline(readVerifiers(), phone, password);
  } catch (e) {
    return { verdict: OFFLINE_UNKNOWN };
  }
}

async function login(event) {
  event.preventDefault();
  const phone = textIn('loginPhone').trim();
  const password = textIn('loginPass');
  if (!phone || !password) return;
  setNotice(tr('অ্যাকাউন্ট যাচাই হচ্ছে...', 'Checking account...'));
  const result = await remoteAuth('login', { phone, password, device_id: deviceId() });
  if (result.ok) {
    await rememberPassword(phone, password, result.user);
    await enterWhenLoaded(result.user, false, result.session);
    return;
  }
  // The server's answer, a refusal too, decides; the verifier kept here only stands in when none came.
  if (result === OFFLINE) {
    const check = await checkWithoutServer(phone, password);
    if (check.verdict === OFFLINE_MATCH) {
      await enterWhenLoaded(check.user, true);
      return;
    }
    if (check.verdict === OFFLINE_MISMATCH) {
      setNotice(tr('পাসওয়ার্ড ভুল (অফলাইন যাচাই)', 'Wrong password (checked offline)'), true);
      return;
    }
  }
  setNotice(refusalText(result,
    tr('লগইনের জন্য ইন্টারনেট সংযোগ প্রয়োজন। একবার লগইন হলে এই ডিভাইসে সেশন থাকবে।', 'Internet is required to login. After login, the session remains on this device.'),
    tr('লগইন হয়নি', 'Login failed')), true);
}

async function register(event) {
  event.preventDefault();
  const name = textIn('regName').trim();
  const phone = textIn('regPhone').trim();
  const password = textIn('regPass');
  const confirmation = textIn('regConfirm');
  if (!name || !phone || !password) return;
  if (password.length < MIN_PASSWORD_LENGTH) {
    setNotice(tr('পাসওয়ার্ড কমপক্ষে ৮ অক্ষরের হবে।', 'The password needs at least 8 characters.'));
    return;
  }
  if (password !== confirmation) {
    setNotice(tr('পাসওয়ার্ড দুটি মেলেনি।', 'Passwords do not match.'), true);
    return;
  }
  setNotice(tr('রেজিস্টার করা হচ্ছে...', 'Registering...'));
  const result = await remoteAuth('register', { name, phone, password, device_id: deviceId() });
  if (result.ok) {
    setInput('loginPhone', phone);
    setInput('loginPass', '');
    showAuth('login');
    setNotice(tr('রেজিস্টার হয়েছে। এখন আপনার পাসওয়ার্ড দিয়ে লগইন করুন।', 'Registration complete. Now login with your password.'));
    return;
  }
  setNotice(refusalText(result,
    tr('রেজিস্টারের জন্য ইন্টারনেট সংযোগ প্রয়োজন।', 'Internet is required to register.'),
    tr('রেজিস্টার হয়নি', 'Registration failed')), true);
}

// `ready` settles once start-up has loaded the document; the forms work before that.
export function bindAccountForms(ready) {
  dataLoaded = false;
  dataReady = ready.then(() => { dataLoaded = true; });
  $('#loginForm').onsubmit = login;
  $('#registerForm').onsubmit = register;
}

// A session stored by an earlier login opens the shell without asking again.
export function reenter() {
  const record = readSession();
  if (record && record.user) enter(record.user, true);
}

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

export function siteFootText() {
  return 'TovraSoft • ' + String(CONFIG.siteUrl || '').replace(/^https?:\/\//, '');
}

export const accountWiring = {
  actions: [
    ['showLogin', () => showAuth('login')],
    ['showRegister', () => showAuth('register')],
    ['logout', leave]
  ]
};
