// The login and register forms against the vendor's server, and logging in again without it. They
// belong to the login page's own script and work before the application has loaded; a login that
// succeeds asks for the application and enters through it.
import { tr } from '../logic/language.js';
import { OFFLINE_MATCH, OFFLINE_MISMATCH, OFFLINE_UNKNOWN, checkOffline, makeVerifier } from '../logic/password-check.js';
import { OFFLINE, refusalText, remoteAuth } from '../store/account-server.js';
import { deviceId } from '../store/device.js';
import { keepVerifier, readVerifiers } from '../store/offline-logins.js';
import { $, setInput, textIn } from '../ui/query.js';

// The account server refuses shorter passwords for new accounts; the form says so before asking it.
export const MIN_PASSWORD_LENGTH = 8;

// The application the forms hand a login over to: `started()` says whether it is there, `load()`
// gives a promise of it (with its `enter(user, offline, session)`), loading it first when needed.
let application = { started: () => false, load: () => Promise.reject(new Error('no application')) };

// A refusal or failure looks like an error; progress and success look like information.
function setNotice(text, failed = false) {
  $('#authNotice').textContent = text;
  $('#authNotice').classList.toggle('noticeError', failed);
}

export function showAuth(mode) {
  $('#loginForm').classList.toggle('hidden', mode !== 'login');
  $('#registerForm').classList.toggle('hidden', mode !== 'register');
  $('#showLogin').className = mode === 'login' ? 'primary' : 'ghost';
  $('#showRegister').className = mode === 'register' ? 'primary' : 'ghost';
}

// Entering draws the document, so a login answered before the application has loaded it waits.
async function enterWhenLoaded(user, offline, session) {
  if (!application.started()) setNotice(tr('ডেটা লোড হচ্ছে...', 'Loading data...'));
  let started;
  try {
    started = await application.load();
  } catch (e) {
    setNotice(tr('অ্যাপ লোড হয়নি। পেজটি আবার লোড করুন।', 'The app did not load. Reload the page.'), true);
    return;
  }
  started.enter(user, offline, session);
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

// `started` and `load`: the application's script, which loads after this one (ui/app-loader.js).
export function bindAccountForms({ started, load }) {
  application = { started, load };
  $('#loginForm').onsubmit = login;
  $('#registerForm').onsubmit = register;
  $('#showLogin').onclick = () => showAuth('login');
  $('#showRegister').onclick = () => showAuth('register');
}
