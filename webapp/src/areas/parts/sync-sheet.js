/*
 * Turning sync on, on the account's first device: the data key and the recovery secret are made
 * here, the recovery sheet (12 words and a QR code of the recovery link, instructions in both
 * languages) shows to be printed, and once the landlord says it is kept, the server gets the key
 * record (the data key wrapped by the secret) and this device's sealed name. Then the first upload.
 * A device in sync makes a new sheet the same way: shown first, put in place once kept.
 */
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { dateText } from '../../logic/format.js';
import { deviceLabel } from '../../logic/device-label.js';
import { prepareRecoverySheet, prepareSync, sendEnable, sendRecoverySheet } from '../../logic/sync-setup.js';
import { deviceId } from '../../store/device.js';
import { readSession, sessionAccount, sessionToken } from '../../store/session.js';
import { modal, closeModal } from '../../ui/dialog.js';
import { qrCode } from '../../ui/qr-code.js';
import { beginSync, syncPlace, transport } from '../../ui/sync-runner.js';
import { printButton } from './receipt-sheet.js';
import { SESSION_TEXT, ask, refusal } from './sync-ask.js';

const CONFIG = window.TOVRA_CONFIG || {};

// The keys made for the sheet on show; dropped when it closes without turning sync on.
let offered = null;

export function isInstalledApp() {
  return location.protocol === 'file:';
}

function sheetBody({ words, link }) {
  const user = (readSession() || {}).user || {};
  const today = new Date().toISOString().slice(0, 10);
  return html`
    <div class="recoverySheet printable" lang="bn">
      <h4>TovraSoft — <span>রিকভারি শিট</span> / <span lang="en">Recovery sheet</span></h4>
      <p class="sheetAccount">${user.name || ''} • ${user.phone || ''} • ${dateText(today)}</p>
      <div class="sheetGrid">
        <ol class="recoveryWords" lang="en">${words.map((word) => html`<li>${word}</li>`)}</ol>
        ${qrCode(link, tr('রিকভারি লিংকের QR কোড', 'QR code of the recovery link'))}
      </div>
      <p>এই শিট প্রিন্ট করে নিরাপদ জায়গায় রাখুন। নতুন ডিভাইসে লগইন করে এই QR কোড স্ক্যান করুন অথবা ওপরের ১২টি শব্দ লিখুন, তাহলে আপনার তথ্য ফিরে আসবে। যার কাছে এই শিট থাকবে সে আপনার তথ্য পড়তে পারবে — কাউকে দেখাবেন না। সব ডিভাইস ও এই শিট হারিয়ে গেলে কেউই, আমরাও, তথ্য ফেরত আনতে পারবে না।</p>
      <p lang="en">Print this sheet and keep it in a safe place. On a new device, log in and scan this QR code or type the 12 words above, and your data comes back. Whoever holds this sheet can read your data: show it to nobody. If every device and this sheet are lost, nobody, including us, can recover the data.</p>
    </div>`;
}

function showSheet(tell) {
  modal(tr('রিকভারি শিট', 'Recovery sheet'), sheetBody(offered),
    html`${printButton()}<button class="success" id="syncEnable" data-action="syncEnable">${tr('শিট রেখেছি, সিঙ্ক চালু করুন', 'I have kept the sheet: turn on sync')}</button>`,
    { refresh: () => showSheet(tell) });
  offered.tell = tell;
}

// Step one: the server is asked whether the account has sync already; if not, the sheet shows.
export async function offerSheet(tell, showJoin) {
  const account = sessionAccount();
  if (!account || !sessionToken()) return tell(SESSION_TEXT, true);
  tell(['সার্ভারে দেখা হচ্ছে...', 'Asking the server...']);
  const info = await ask('status');
  if (!info.ok) return tell(refusal(info, ['সিঙ্ক চালু করা যায়নি।', 'Sync could not be turned on.']), true);
  if (info.enabled) return showJoin(info);
  offered = { account, ...await prepareSync({ account, siteUrl: CONFIG.siteUrl || location.href }) };
  tell(null);
  showSheet(tell);
  return null;
}

// Step two: the key record and this device's name go to the server; the first upload starts.
export async function enableSync() {
  if (!offered || offered.enabling) return;
  const { account, dataKey, tell } = offered;
  offered.enabling = true;
  try {
    tell(['সিঙ্ক চালু হচ্ছে...', 'Turning sync on...']);
    const reply = await sendEnable({ transport, account, device: deviceId(), label: deviceLabel(navigator.userAgent, isInstalledApp()), prepared: offered });
    if (!reply.ok) {
      tell(refusal(reply, ['সিঙ্ক চালু করা যায়নি।', 'Sync could not be turned on.']), true);
      return;
    }
    offered = null;
    closeModal();
    tell(['সিঙ্ক চালু হয়েছে। এই ডিভাইসের তথ্য এনক্রিপ্ট করে আপলোড হচ্ছে...', 'Sync is on. This device\'s data is being encrypted and uploaded...']);
    const status = await beginSync({ account, device: deviceId(), series: reply.series, dataKey, first: true, since: Date.now() }, () => []);
    tell(status && status.state === 'synced' ? ['সিঙ্ক চালু হয়েছে এবং প্রথম আপলোড শেষ।', 'Sync is on and the first upload is done.']
      : ['সিঙ্ক চালু হয়েছে। বাকি আপলোড পরে চলবে।', 'Sync is on. The rest of the upload goes on later.']);
  } finally {
    if (offered) offered.enabling = false;
  }
}

// A new sheet on show; until the landlord says it is kept, the old sheet goes on working.
let renewing = null;

function showNewSheet() {
  modal(tr('নতুন রিকভারি শিট', 'New recovery sheet'), html`
    <p class="notice">${tr('এই শিট রাখার পর পুরোনো শিট আর কাজ করবে না।', 'Once you keep this sheet, the old one no longer works.')}</p>
    ${sheetBody(renewing)}`,
  html`${printButton()}<button class="success" id="syncNewSheetKept" data-action="syncNewSheetKept">${tr('নতুন শিট রেখেছি', 'I have kept the new sheet')}</button>`,
  { refresh: showNewSheet });
}

export async function offerNewSheet(tell) {
  const place = syncPlace();
  if (!place) return;
  tell(null);
  renewing = { tell, ...await prepareRecoverySheet({ dataKey: place.dataKey, account: place.account, siteUrl: CONFIG.siteUrl || location.href }) };
  showNewSheet();
}

export async function keepNewSheet() {
  if (!renewing || renewing.sending) return;
  const sheet = renewing;
  sheet.sending = true;
  const reply = await sendRecoverySheet({ transport, sheet });
  renewing = null;
  closeModal();
  if (!reply.ok) {
    sheet.tell(refusal(reply, ['নতুন শিট চালু করা যায়নি; পুরোনো শিট এখনও কাজ করে।', 'The new sheet could not be put in place; the old one still works.']), true);
  } else {
    sheet.tell(['নতুন রিকভারি শিট চালু হয়েছে। পুরোনো শিট আর কাজ করবে না।', 'The new recovery sheet is in place. The old one no longer works.']);
  }
}
