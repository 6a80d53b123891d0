// The WhatsApp and SMS buttons of a due line and of a receipt: links that open the landlord's own
// app with the message written; the page itself sends nothing.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { dueReminderText, messageLinks, receiptSummaryText } from '../../logic/reminders.js';
import { tenantById } from '../../store/document.js';
import { placeOf } from '../../store/building-choice.js';

function phoneOf(tenantId) {
  const tenant = tenantById(tenantId);
  return tenant ? tenant.phone : '';
}

// Without a readable number there is nothing to open: the reason shows in place of the buttons.
function messageButtons(phone, text, who) {
  const links = messageLinks(phone, text);
  if (links.problem) return html`<small class="reminderNote">📵 ${tr(...links.problem)}</small>`;
  // A new tab or the phone's app opens; the page stays where it is. The name starts with what the link shows.
  const link = (href, kind, label) => html`<a class="ghost mini reminderLink" data-reminder="${kind}" href="${href}" target="_blank" rel="noopener noreferrer" title="${who} (${label})" aria-label="${label}: ${who}">${label}</a>`;
  return html`<span class="reminderLinks">${link(links.whatsapp, 'whatsapp', 'WhatsApp')}${link(links.sms, 'sms', 'SMS')}</span>`;
}

// A due line: the lease, the months owed (oldest first), the amount and what of it was brought forward.
export function dueReminderButtons(lease, months, amount, forward = 0) {
  const text = dueReminderText({ tenant: lease.tenant, unit: lease.unit, building: placeOf(lease), months, amount, forward });
  return messageButtons(phoneOf(lease.tenantId), text, tr(`${lease.tenant}-কে বকেয়ার কথা মনে করান`, `Remind ${lease.tenant} of the dues`));
}

// A saved receipt: its number, the payment and the figures it printed.
export function receiptMessageButtons(payment, receiptNo, figures) {
  const text = receiptSummaryText({
    building: placeOf(payment), receiptNo, date: payment.date, tenant: payment.tenant, unit: payment.unit,
    month: payment.month, received: figures.received, remaining: figures.remaining
  });
  return messageButtons(phoneOf(payment.tenantId), text, tr('রসিদের সারাংশ', 'Receipt summary'));
}
