/*
 * Bringing this device into the account's sync: by a join link (the QR code a synced device shows)
 * or by the recovery sheet (its link, or its 12 words typed, which the installed PC app offers).
 * The link's secret arrived in the address's fragment (store/sync-fragment.js); it is used after
 * login and never sent anywhere. The records already on this device are kept: they go to the
 * account as this device's first changes.
 */
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { deviceLabel } from '../../logic/device-label.js';
import { readSyncFragment, secretFromWords } from '../../logic/sync-keys.js';
import { enrollDevice, keyByJoinOffer, keyByRecovery } from '../../logic/sync-setup.js';
import { recordsAsGroups } from '../../logic/sync-first-groups.js';
import { deviceId } from '../../store/device.js';
import { sessionAccount, sessionToken } from '../../store/session.js';
import { forgetLink, keptLink } from '../../store/sync-fragment.js';
import { textIn } from '../../ui/dom.js';
import { closeModal, modal } from '../../ui/dialog.js';
import { takeStamp } from '../../ui/changes.js';
import { beginSync, startSync, syncPlace, transport } from '../../ui/sync-runner.js';
import { beginForSync } from '../start-choice.js';
import { SESSION_TEXT, ask, refusal } from './sync-ask.js';
import { isInstalledApp } from './sync-sheet.js';

export const KEEPS_OWN = ['এই ডিভাইসে থাকা তথ্য মুছবে না: তা রাখা হবে এবং সিঙ্ক করা তথ্যের সাথে যোগ হবে (নমুনা তথ্য বাদে)।',
  'The records already on this device are not deleted: they are kept and added to the synced data (sample data aside).'];

const JOIN_FAILED = ['এই ডিভাইস যোগ করা যায়নি।', 'This device could not be added.'];

// Where a join's progress and refusals are said: the Settings panel's notice, or the link's dialog.
let tellJoin = () => {};

// `keyOf` gives the data key from the server's status, or the words to say why it could not.
async function join(keyOf) {
  const account = sessionAccount();
  if (!account || !sessionToken()) return tellJoin(SESSION_TEXT, true);
  tellJoin(['এই ডিভাইস যোগ করা হচ্ছে...', 'Adding this device...']);
  const info = await ask('status');
  if (!info.ok) return tellJoin(refusal(info, JOIN_FAILED), true);
  if (!info.enabled) return tellJoin(['এই অ্যাকাউন্টে এখনও সিঙ্ক চালু হয়নি। প্রথম ডিভাইসে সেটিংস থেকে সিঙ্ক চালু করুন।', 'Sync is not on for this account yet. Turn it on in Settings on the first device.'], true);
  const key = await keyOf(info, account);
  if (!key.ok) return tellJoin(key.refused, true);
  if (!(await beginForSync())) return tellJoin(['এই ডিভাইসে তথ্য রাখা যাচ্ছে না।', 'Data cannot be kept on this device.'], true);
  const enrolled = await enrollDevice({ transport, dataKey: key.dataKey, account, device: deviceId(), label: deviceLabel(navigator.userAgent, isInstalledApp()) });
  if (!enrolled.ok) return tellJoin(refusal(enrolled, JOIN_FAILED), true);
  forgetLink();
  tellJoin(['যোগ হয়েছে। সিঙ্ক করা তথ্য ডাউনলোড হচ্ছে...', 'Added. The synced data is downloading...']);
  const status = await beginSync({ account, device: deviceId(), series: enrolled.series, dataKey: key.dataKey, since: Date.now() },
    (doc) => recordsAsGroups(doc, takeStamp));
  return tellJoin(status && status.state === 'synced' ? ['এই ডিভাইস সিঙ্কে যোগ হয়েছে।', 'This device is now in sync.']
    : ['এই ডিভাইস সিঙ্কে যোগ হয়েছে। বাকি ডাউনলোড পরে চলবে।', 'This device is now in sync. The rest of the download goes on later.']);
}

const WRONG_WORDS = ['শব্দগুলো এই অ্যাকাউন্টের রিকভারি শিটের সাথে মেলেনি।', 'The words do not match this account\'s recovery sheet.'];
const USED_CODE = ['এই কোডের মেয়াদ শেষ বা এটি আগেই ব্যবহার হয়েছে। সিঙ্কে থাকা ডিভাইসে নতুন কোড দেখান।', 'This code has expired or was used already. Show a new one on a synced device.'];

// The data key from the recovery secret and the key record the server keeps.
const byRecovery = (secret) => async (info, account) => {
  const key = await keyByRecovery({ status: info, account, secret });
  return key.ok ? key : { refused: WRONG_WORDS };
};

// The data key from a join offer, taken from the server by its id (and deleted there).
const byJoinOffer = (link) => async (info, account) => {
  const key = await keyByJoinOffer({ transport, account, fragment: link });
  if (key.ok) return key;
  return { refused: key.code === 'not_found' ? USED_CODE : refusal(key, JOIN_FAILED) };
};

export function joinByWords(tell) {
  tellJoin = tell;
  const secret = secretFromWords(textIn('syncWords'));
  if (!secret) return tell(['রিকভারি শিটের ১২টি শব্দ লিখুন।', 'Type the 12 words of the recovery sheet.'], true);
  return join(byRecovery(secret));
}

function linkNotice(text, failed) {
  const box = document.getElementById('syncLinkNotice');
  if (!box) return;
  box.textContent = text === null ? '' : typeof text === 'string' ? text : tr(...text);
  box.classList.toggle('noticeError', Boolean(failed));
  box.classList.toggle('hidden', text === null);
}

// After login (and at start with a kept login): a kept link offers to bring this device in.
export async function offerKeptLink() {
  const link = readSyncFragment(keptLink());
  // Used after login: the device joins the account that logged in.
  if (!link || !sessionAccount()) return;
  await startSync();
  if (syncPlace()) {
    forgetLink();
    return;
  }
  const body = html`
    <p>${link.kind === 'join' ? tr('অন্য একটি ডিভাইস থেকে এই ডিভাইসকে সিঙ্কে যোগ করার লিংক খোলা হয়েছে।', 'A link to add this device to sync was opened.')
      : tr('রিকভারি শিটের লিংক খোলা হয়েছে: এই ডিভাইস আপনার সিঙ্ক করা তথ্য ফিরে পাবে।', 'The recovery sheet\'s link was opened: this device gets your synced data back.')}</p>
    <p>${tr(...KEEPS_OWN)}</p>
    <div id="syncLinkNotice" class="notice hidden" role="status"></div>`;
  modal(tr('এই ডিভাইস সিঙ্কে যোগ করবেন?', 'Add this device to sync?'), body,
    html`<button class="ghost" id="syncLinkLater" data-action="syncLinkLater">${tr('এখন না', 'Not now')}</button>
      <button class="primary" id="syncLinkJoin" data-action="syncLinkJoin">${tr('যোগ করুন', 'Join')}</button>`);
}

async function joinByLink() {
  const link = readSyncFragment(keptLink());
  if (!link) return closeModal();
  tellJoin = linkNotice;
  await join(link.kind === 'join' ? byJoinOffer(link) : byRecovery(link.secret));
  if (syncPlace()) closeModal();
  return null;
}

function notNow() {
  forgetLink();
  closeModal();
}

export const syncJoinWiring = {
  actions: [['syncLinkJoin', joinByLink], ['syncLinkLater', notNow]]
};
