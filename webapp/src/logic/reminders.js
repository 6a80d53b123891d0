/*
 * Reminders sent from the landlord's own phone: the message in the page's language and the links
 * that hand it to WhatsApp or the SMS app. The page only opens the link; nothing is sent from here.
 */
import { tr } from './language.js';
import { dateText, digitsText, money, monthName } from './format.js';
import { normalisePhone } from './phone.js';
import { isBlank } from './values.js';
import { monthIndex } from './months.js';

export const NO_PHONE = ['ভাড়াটিয়ার মোবাইল নম্বর নেই', 'No phone number for the tenant'];

// A text field of a record, trimmed; anything that is no text (missing, a number from a hand-edited
// file) is read as text or as nothing.
function shown(value) {
  return isBlank(value) ? '' : String(value).trim();
}

// The months a debt covers (oldest first): one month by name, an unbroken run of months as its
// first and last, months with paid ones between them each by name.
export function monthsText(months) {
  if (!Array.isArray(months) || months.length === 0) return '';
  if (months.length === 1) return monthName(months[0]);
  const unbroken = months.every((month, i) => i === 0 || monthIndex(month) === monthIndex(months[i - 1]) + 1);
  if (unbroken) return `${monthName(months[0])} – ${monthName(months[months.length - 1])}`;
  return months.map(monthName).join(', ');
}

// "Building, unit A-1" or whichever of the two is known.
function placeText(building, unit) {
  const parts = [];
  if (shown(building)) parts.push(shown(building));
  if (shown(unit)) parts.push(`${tr('ইউনিট', 'unit')} ${digitsText(shown(unit))}`);
  return parts.join(', ');
}

// The reminder of rent owed: { tenant, unit, building, months (YYYY-MM, oldest first), amount,
// forward (what is still owed of a balance brought forward, if any) }.
export function dueReminderText({ tenant, unit, building, months, amount, forward = 0 }) {
  const place = placeText(building, unit);
  const period = monthsText(months);
  const greeting = shown(tenant) ? tr(`প্রিয় ${shown(tenant)}`, `Dear ${shown(tenant)}`) : tr('প্রিয় ভাড়াটিয়া', 'Dear tenant');
  let owed;
  if (forward > 0 && period) {
    owed = tr(`আগের জের ও ${period} মাসের ভাড়া বাবদ ${money(amount)} বকেয়া আছে।`,
      `the balance brought forward and rent for ${period} are due: ${money(amount)}.`);
  } else if (forward > 0) {
    owed = tr(`আগের জের বাবদ ${money(amount)} বকেয়া আছে।`, `the balance brought forward is due: ${money(amount)}.`);
  } else if (period) {
    owed = tr(`${period} মাসের ভাড়া বাবদ ${money(amount)} বকেয়া আছে।`, `rent for ${period} is due: ${money(amount)}.`);
  } else {
    owed = tr(`ভাড়া বাবদ ${money(amount)} বকেয়া আছে।`, `rent of ${money(amount)} is due.`);
  }
  const where = place ? `${place}: ` : '';
  return tr(
    `${greeting}, ${where}${owed} অনুগ্রহ করে পরিশোধ করুন। ধন্যবাদ।`,
    `${greeting}, ${where}${owed} Please pay at your earliest convenience. Thank you.`
  );
}

/*
 * The summary of a saved receipt: { building, receiptNo, date, tenant, unit, month, received,
 * remaining }; a remaining balance below zero is an advance held for the tenant.
 */
export function receiptSummaryText({ building, receiptNo, date, tenant, unit, month, received, remaining }) {
  const place = placeText('', unit);
  const from = [shown(tenant), place].filter(Boolean).join(', ');
  const left = remaining < 0
    ? tr(`অগ্রিম জমা: ${money(-remaining)}।`, `Advance held: ${money(-remaining)}.`)
    : tr(`অবশিষ্ট বকেয়া: ${money(remaining)}।`, `Balance remaining: ${money(remaining)}.`);
  const head = [shown(building), tr(`রসিদ নং ${digitsText(shown(receiptNo))}`, `Receipt no. ${shown(receiptNo)}`), dateText(date)]
    .filter(Boolean).join(', ');
  return tr(
    `${head}। ${from ? `${from}: ` : ''}${monthName(month)} মাসের জন্য ${money(received)} গ্রহণ করা হয়েছে। ${left} ধন্যবাদ।`,
    `${head}. ${from ? `${from}: ` : ''}received ${money(received)} for ${monthName(month)}. ${left} Thank you.`
  );
}

/*
 * The links that open a message to the stored phone: { whatsapp, sms }, or { problem } with the
 * reason as a Bengali and English text when there is no number or it cannot be read as a
 * Bangladeshi mobile number. WhatsApp wants the number with its country code and no plus sign.
 */
export function messageLinks(storedPhone, text) {
  if (isBlank(storedPhone) || String(storedPhone).trim() === '') return { problem: NO_PHONE };
  const read = normalisePhone(String(storedPhone));
  if (read.problem) return { problem: read.problem };
  const international = `880${read.phone.slice(1)}`;
  const body = encodeURIComponent(text);
  return {
    whatsapp: `https://wa.me/${international}?text=${body}`,
    sms: `sms:+${international}?body=${body}`
  };
}
