/*
 * Settings → "Sync and keep an encrypted copy": what the server keeps and what cannot be undone,
 * turning sync on (areas/parts/sync-sheet.js) or joining (areas/parts/sync-join.js), and on a
 * device in sync its status, a join code for another device, a new recovery sheet and the devices list.
 */
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { digitsText, numberText } from '../../logic/format.js';
import { agoText, syncStatusText } from '../../logic/sync-status-text.js';
import { openLabel } from '../../logic/sync-keys.js';
import { offerJoin, removeDevice } from '../../logic/sync-setup.js';
import { deviceId } from '../../store/device.js';
import { sessionToken } from '../../store/session.js';
import { $, showMarkup } from '../../ui/dom.js';
import { modal } from '../../ui/dialog.js';
import { qrCode } from '../../ui/qr-code.js';
import { onSyncStatus, syncNow, syncPlace, syncStatus, transport } from '../../ui/sync-runner.js';
import { enableSync, keepNewSheet, offerNewSheet, offerSheet } from './sync-sheet.js';
import { KEEPS_OWN, joinByWords, offerKeptLink, syncJoinWiring } from './sync-join.js';
import { ask, refusal } from './sync-ask.js';

const CONFIG = window.TOVRA_CONFIG || {};
const JOIN_OFFER_MS = 15 * 60 * 1000;
// The server's answer about the account and its devices is asked again after this long.
const INFO_KEPT_MS = 30 * 1000;

// What the server last said ({ at, reply, labels: { device: text } }), and the panel's notice.
let info = null;
let asking = false;
let notice = null;
// The join form shows once the server said the account has sync on another device.
let joinShown = false;

function noticeText() {
  if (!notice) return '';
  return typeof notice.text === 'string' ? notice.text : tr(...notice.text);
}

function tell(text, failed = false) {
  notice = text === null ? null : { text, failed };
  const box = $('#syncNotice');
  if (!box) return;
  box.textContent = noticeText();
  box.classList.toggle('noticeError', Boolean(failed));
  box.classList.toggle('hidden', notice === null);
}

const EXPLAINED = [
  ['সিঙ্ক চালু করলে আপনার পিসি ও ফোনে একই তথ্য থাকবে, আর সার্ভারে থাকবে একটি এনক্রিপ্ট করা কপি। কোনো তথ্য এই ডিভাইস ছাড়ার আগে এমন একটি চাবি দিয়ে এনক্রিপ্ট করা হয় যা শুধু আপনার ডিভাইসগুলোতে থাকে।',
    'With sync on, your PC and phone hold the same data, and the server keeps an encrypted copy. Before anything leaves this device it is encrypted with a key that only your devices hold.'],
  ['সার্ভারে থাকে শুধু এনক্রিপ্ট করা তথ্য, যা সার্ভার পড়তে পারে না, তার আকার এবং কখন বদলেছে।',
    'The server keeps only encrypted data it cannot read, its size and when it changed.'],
  ['সব ডিভাইস এবং রিকভারি শিট হারিয়ে গেলে কেউই, আমরাও, তথ্য ফেরত আনতে পারবে না।',
    'If every device and the recovery sheet are lost, nobody, including us, can recover the data.']
];

function statusLine() {
  const status = syncStatus();
  const text = syncStatusText(status, Date.now());
  const progress = status && status.progress && status.progress.total > 0 ? status.progress : null;
  return html`${text ? html`<b>${text}</b>` : ''}${progress
    ? html` <progress max="${progress.total}" value="${progress.done}" aria-label="${text}"></progress>` : ''}`;
}

function megabytes(bytes) {
  return numberText(Math.round((bytes / (1024 * 1024)) * 10) / 10);
}

function devicesTable() {
  const reply = info && info.reply;
  const devices = reply && Array.isArray(reply.devices) ? reply.devices.filter((device) => device && !device.removed) : [];
  if (!devices.length) return '';
  const rows = devices.map((device) => {
    const own = device.device === deviceId();
    const name = info.labels[device.device] || tr('(নাম পড়া যায়নি)', '(name unreadable)');
    return html`<tr>
      <td>${name}${own ? html` <span class="badge active">${tr('এই ডিভাইস', 'this device')}</span>` : ''}</td>
      <td>${device.series ? digitsText(device.series) : tr('প্রথম', 'first')}</td>
      <td>${typeof device.seen === 'number' && device.seen > 0 ? agoText(device.seen, Date.now()) : '—'}</td>
      <td>${own ? '' : html`<button class="danger mini" data-removedevice="${device.device}" data-label="${name}">${tr('সরান', 'Remove')}</button>`}</td>
    </tr>`;
  });
  return html`
    <h4>${tr('ডিভাইসসমূহ', 'Devices')}</h4>
    <div class="tablewrap"><table><thead><tr>
      <th>${tr('ডিভাইস', 'Device')}</th><th>${tr('রসিদের সিরিজ', 'Receipt series')}</th><th>${tr('শেষ দেখা', 'Last seen')}</th><th>${tr('কাজ', 'Action')}</th>
    </tr></thead><tbody>${rows}</tbody></table></div>`;
}

function joinForm() {
  return html`
    <div class="syncJoin">
      <p>${tr('আপনার অ্যাকাউন্টে অন্য একটি ডিভাইসে সিঙ্ক চালু আছে। এই ডিভাইস যোগ করতে সিঙ্কে থাকা ডিভাইসে "যোগ করার কোড দেখান" চাপুন এবং কোডটি এই ডিভাইসে স্ক্যান করে লিংকটি খুলুন, অথবা রিকভারি শিটের ১২টি শব্দ নিচে লিখুন।',
        'Sync is on for your account on another device. To add this device, press "Show a join code" on a synced device and scan the code with this device to open its link, or type the 12 words of the recovery sheet below.')}</p>
      <p>${tr(...KEEPS_OWN)}</p>
      <div class="field"><label for="syncWords">${tr('রিকভারি শিটের ১২টি শব্দ', 'The 12 words of the recovery sheet')}</label>
        <textarea id="syncWords" rows="3" autocomplete="off" autocapitalize="none" spellcheck="false" lang="en"></textarea></div>
      <div class="guest-actions"><button class="primary" id="syncJoinWords" data-action="syncJoinWords">${tr('এই ডিভাইস যোগ করুন', 'Add this device')}</button></div>
    </div>`;
}

function panelBody() {
  const place = syncPlace();
  const status = syncStatus();
  const reply = info && info.reply;
  let part;
  if (!sessionToken()) {
    part = html`<p>${tr('সিঙ্কের জন্য ইন্টারনেট সংযোগসহ আবার লগইন করতে হবে।', 'Sync needs you to log in again with the internet on.')}</p>
      <div class="guest-actions"><button class="primary" id="syncLogin" data-action="logout">${tr('আবার লগইন করুন', 'Log in again')}</button></div>`;
  } else if (place && status && status.state === 'removed') {
    part = html`<p>${tr('এই ডিভাইসকে সিঙ্ক থেকে সরানো হয়েছে। এখানকার তথ্য এই ডিভাইসেই আছে, কিন্তু আর সিঙ্ক হবে না।', 'This device was removed from sync. Its data stays on this device but no longer syncs.')}</p>`;
  } else if (place) {
    part = html`
      <p id="syncPanelStatus" class="syncPanelStatus" role="status">${statusLine()}</p>
      ${reply && typeof reply.used === 'number' && typeof reply.quota === 'number'
        ? html`<p>${tr(`সার্ভারে ব্যবহৃত: ${megabytes(reply.used)} MB, সীমা ${megabytes(reply.quota)} MB`, `Used on the server: ${megabytes(reply.used)} MB of ${megabytes(reply.quota)} MB`)}</p>` : ''}
      <div class="guest-actions">
        <button class="ghost" id="syncNowBtn" data-action="syncNowBtn">${tr('এখনই সিঙ্ক করুন', 'Sync now')}</button>
        <button class="primary" id="syncJoinCode" data-action="syncJoinCode">${tr('যোগ করার কোড দেখান', 'Show a join code')}</button>
        <button class="ghost" id="syncNewSheet" data-action="syncNewSheet">${tr('নতুন রিকভারি শিট', 'New recovery sheet')}</button>
      </div>
      ${devicesTable()}`;
  } else if (joinShown) {
    part = joinForm();
  } else {
    part = html`<div class="guest-actions"><button class="primary" id="syncTurnOn" data-action="syncTurnOn">${tr('সিঙ্ক চালু করুন', 'Turn on sync')}</button></div>`;
  }
  return html`
    <h3>${tr('সিঙ্ক ও এনক্রিপ্ট করা কপি রাখা', 'Sync and keep an encrypted copy')}</h3>
    <div class="syncExplain">${EXPLAINED.map((line) => html`<p>${tr(...line)}</p>`)}</div>
    ${part}
    <div id="syncNotice" class="notice${notice && notice.failed ? ' noticeError' : ''}${notice ? '' : ' hidden'}" role="status">${noticeText()}</div>`;
}

export function syncPanel() {
  queueMicrotask(refreshInfo);
  return html`<div class="panel" id="syncPanel">${panelBody()}</div>`;
}

function redraw() {
  const panel = $('#syncPanel');
  if (!panel) return;
  // What is typed in the words' field survives the redraw.
  const words = $('#syncWords') ? $('#syncWords').value : null;
  showMarkup(panel, panelBody());
  if (words !== null && $('#syncWords')) $('#syncWords').value = words;
}

// The account's devices (their names opened with the data key) or, off sync, whether to join.
async function refreshInfo(force = false) {
  if (asking || !$('#syncPanel') || !sessionToken() || (!force && info && Date.now() - info.at < INFO_KEPT_MS)) return;
  asking = true;
  try {
    const reply = await ask('status');
    const labels = {};
    const place = syncPlace();
    if (reply.ok && place && Array.isArray(reply.devices)) {
      for (const device of reply.devices) {
        if (device && typeof device.label === 'string') labels[device.device] = await openLabel(place.dataKey, place.account, device.device, device.label);
      }
    }
    info = { at: Date.now(), reply: reply.ok ? reply : null, labels };
    if (reply.ok && !place) joinShown = reply.enabled === true;
  } finally {
    asking = false;
  }
  redraw();
}

function showJoin() {
  joinShown = true;
  tell(null);
  redraw();
}

async function turnOn() {
  await offerSheet(tell, showJoin);
}

async function joinWithWords() {
  await joinByWords(tell);
  await refreshInfo(true);
}

async function enable() {
  await enableSync();
  await refreshInfo(true);
}

async function showJoinCode() {
  const place = syncPlace();
  if (!place) return;
  tell(['কোড তৈরি হচ্ছে...', 'Making a code...']);
  const offer = await offerJoin({ transport, dataKey: place.dataKey, account: place.account, siteUrl: CONFIG.siteUrl || location.href });
  if (!offer.ok) {
    tell(refusal(offer, ['কোড তৈরি করা যায়নি।', 'The code could not be made.']), true);
    return;
  }
  tell(null);
  const until = new Date(Date.now() + JOIN_OFFER_MS).toLocaleTimeString(tr('bn-BD', 'en-GB'), { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
  modal(tr('অন্য একটি ডিভাইস যোগ করুন', 'Add another device'), html`
    <div class="joinCode">
      ${qrCode(offer.link, tr('যোগ করার লিংকের QR কোড', 'QR code of the join link'))}
      <p>${tr(`নতুন ডিভাইসের ক্যামেরা দিয়ে এই QR কোড স্ক্যান করুন, লিংকটি খুলুন এবং একই অ্যাকাউন্টে লগইন করুন। কোডটি ১৫ মিনিট (${until} পর্যন্ত) এবং একবারই কাজ করবে।`,
        `Scan this QR code with the new device's camera, open the link and log in to the same account. The code works for 15 minutes (until ${until}) and only once.`)}</p>
      <p>${tr(...KEEPS_OWN)}</p>
    </div>`);
}

async function removeFromSync(button) {
  const device = button.dataset.removedevice;
  const name = button.dataset.label;
  if (!confirm(tr(`"${name}" ডিভাইসটি সিঙ্ক থেকে সরাবেন? এটি আর সিঙ্ক হবে না এবং আবার যোগ করা যাবে না।`,
    `Remove "${name}" from sync? It will no longer sync and cannot be added again.`))) return;
  const reply = await removeDevice({ transport, device });
  if (!reply.ok) tell(refusal(reply, ['ডিভাইস সরানো যায়নি।', 'The device could not be removed.']), true);
  else tell(['ডিভাইসটি সরানো হয়েছে।', 'The device was removed.']);
  await refreshInfo(true);
}

function drawPanelStatus() {
  const line = $('#syncPanelStatus');
  if (line) showMarkup(line, statusLine());
  else if ($('#syncPanel') && syncPlace() && !$('#syncNowBtn')) redraw();
}

export function startSyncPanel() {
  onSyncStatus(drawPanelStatus);
}

export const syncPanelWiring = {
  actions: [
    ['syncTurnOn', turnOn],
    ['syncEnable', enable],
    ['syncJoinWords', joinWithWords],
    ['syncJoinCode', showJoinCode],
    ['syncNewSheet', () => offerNewSheet(tell)],
    ['syncNewSheetKept', keepNewSheet],
    ['syncNowBtn', () => syncNow()],
    ['data-removedevice', removeFromSync],
    ...syncJoinWiring.actions
  ],
  documentEvents: [['tovra-entered', offerKeptLink]]
};
