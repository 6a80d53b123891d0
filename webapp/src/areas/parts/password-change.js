// Changing the account's password from Settings. The server answers with a new session for this
// device and ends every other one; the password kept here for offline logins follows.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { OFFLINE, refusalText, remoteAuth } from '../../store/account-server.js';
import { deviceId } from '../../store/device.js';
import { keepSessionToken, readSession } from '../../store/session.js';
import { $, setInput, textIn } from '../../ui/dom.js';
import { field } from '../../ui/builders.js';
import { MIN_PASSWORD_LENGTH, rememberPassword } from '../account-forms.js';

// The last outcome, kept so that a redraw of Settings shows it again: [bn, en] or the server's words.
let shown = null;

function noticeText() {
  if (!shown) return '';
  return typeof shown.text === 'string' ? shown.text : tr(...shown.text);
}

function tell(text, failed = false) {
  shown = { text, failed };
  const box = $('#passwordNotice');
  if (!box) return;
  box.textContent = noticeText();
  box.classList.toggle('noticeError', failed);
}

export function passwordPanel() {
  const passwordField = (id, label, complete) => field(id, label, '', 'password', html`autocomplete="${complete}"`);
  return html`
    <div class="panel" id="passwordPanel">
      <h3>${tr('পাসওয়ার্ড বদলান', 'Change password')}</h3>
      <form id="passwordForm" class="formgrid">
        ${passwordField('pwCurrent', tr('বর্তমান পাসওয়ার্ড', 'Current password'), 'current-password')}
        ${passwordField('pwNew', tr('নতুন পাসওয়ার্ড', 'New password'), 'new-password')}
        ${passwordField('pwConfirm', tr('নতুন পাসওয়ার্ড নিশ্চিত করুন', 'Confirm the new password'), 'new-password')}
      </form>
      <div class="guest-actions"><button type="button" id="changePassword" class="primary" data-action="changePassword">${tr('পাসওয়ার্ড বদলান', 'Change password')}</button></div>
      <div id="passwordNotice" class="notice${shown && shown.failed ? ' noticeError' : ''}${shown ? '' : ' hidden'}" role="status">${noticeText()}</div>
    </div>`;
}

async function changePassword() {
  const password = textIn('pwCurrent');
  const newPassword = textIn('pwNew');
  const user = (readSession() || {}).user || {};
  $('#passwordNotice').classList.remove('hidden');
  if (!password || !newPassword) return tell(['বর্তমান ও নতুন পাসওয়ার্ড লিখুন।', 'Type the current and the new password.'], true);
  if (newPassword.length < MIN_PASSWORD_LENGTH) return tell(['পাসওয়ার্ড কমপক্ষে ৮ অক্ষরের হবে।', 'The password needs at least 8 characters.'], true);
  if (newPassword !== textIn('pwConfirm')) return tell(['পাসওয়ার্ড দুটি মেলেনি।', 'Passwords do not match.'], true);
  if (typeof user.phone !== 'string' || user.phone === '') {
    return tell(['পাসওয়ার্ড বদলাতে আগে লগআউট করে আবার লগইন করুন।', 'To change the password, log out and log in again first.'], true);
  }
  tell(['পাসওয়ার্ড বদলানো হচ্ছে...', 'Changing the password...']);
  const result = await remoteAuth('change_password', { phone: user.phone, password, new_password: newPassword, device_id: deviceId() });
  if (!result.ok) {
    const offline = ['পাসওয়ার্ড বদলাতে ইন্টারনেট সংযোগ প্রয়োজন; এখন সার্ভারে পৌঁছানো যাচ্ছে না। কিছুই বদলায়নি।',
      'Changing the password needs the internet; the server cannot be reached now. Nothing was changed.'];
    const text = refusalText(result, null, null);
    return tell(result === OFFLINE ? offline : text === null ? ['পাসওয়ার্ড বদলানো যায়নি।', 'The password could not be changed.'] : text, true);
  }
  keepSessionToken(result.session);
  await rememberPassword(user.phone, newPassword, user);
  for (const id of ['pwCurrent', 'pwNew', 'pwConfirm']) setInput(id, '');
  return tell(['পাসওয়ার্ড বদলানো হয়েছে। অন্য ডিভাইসগুলোতে নতুন পাসওয়ার্ড দিয়ে আবার লগইন করতে হবে।',
    'The password was changed. Your other devices must log in again with the new password.']);
}

export const passwordChangeWiring = {
  actions: [['changePassword', changePassword]]
};
