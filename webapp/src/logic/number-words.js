// Amounts in words for receipts, counted in thousand, lakh and crore as Bangladesh counts them:
// 19500 → "উনিশ হাজার পাঁচশত টাকা মাত্র" / "Nineteen thousand five hundred taka only".

import { toPaisa } from './money.js';

// Bengali has a word of its own for every number below a hundred.
const BN_UNDER_100 = [
  'শূন্য', 'এক', 'দুই', 'তিন', 'চার', 'পাঁচ', 'ছয়', 'সাত', 'আট', 'নয়',
  'দশ', 'এগারো', 'বারো', 'তেরো', 'চৌদ্দ', 'পনেরো', 'ষোলো', 'সতেরো', 'আঠারো', 'উনিশ',
  'বিশ', 'একুশ', 'বাইশ', 'তেইশ', 'চব্বিশ', 'পঁচিশ', 'ছাব্বিশ', 'সাতাশ', 'আটাশ', 'ঊনত্রিশ',
  'ত্রিশ', 'একত্রিশ', 'বত্রিশ', 'তেত্রিশ', 'চৌত্রিশ', 'পঁয়ত্রিশ', 'ছত্রিশ', 'সাঁইত্রিশ', 'আটত্রিশ', 'ঊনচল্লিশ',
  'চল্লিশ', 'একচল্লিশ', 'বিয়াল্লিশ', 'তেতাল্লিশ', 'চুয়াল্লিশ', 'পঁয়তাল্লিশ', 'ছেচল্লিশ', 'সাতচল্লিশ', 'আটচল্লিশ', 'ঊনপঞ্চাশ',
  'পঞ্চাশ', 'একান্ন', 'বায়ান্ন', 'তিপ্পান্ন', 'চুয়ান্ন', 'পঞ্চান্ন', 'ছাপ্পান্ন', 'সাতান্ন', 'আটান্ন', 'ঊনষাট',
  'ষাট', 'একষট্টি', 'বাষট্টি', 'তেষট্টি', 'চৌষট্টি', 'পঁয়ষট্টি', 'ছেষট্টি', 'সাতষট্টি', 'আটষট্টি', 'ঊনসত্তর',
  'সত্তর', 'একাত্তর', 'বাহাত্তর', 'তিয়াত্তর', 'চুয়াত্তর', 'পঁচাত্তর', 'ছিয়াত্তর', 'সাতাত্তর', 'আটাত্তর', 'ঊনআশি',
  'আশি', 'একাশি', 'বিরাশি', 'তিরাশি', 'চুরাশি', 'পঁচাশি', 'ছিয়াশি', 'সাতাশি', 'আটাশি', 'ঊননব্বই',
  'নব্বই', 'একানব্বই', 'বিরানব্বই', 'তিরানব্বই', 'চুরানব্বই', 'পঁচানব্বই', 'ছিয়ানব্বই', 'সাতানব্বই', 'আটানব্বই', 'নিরানব্বই'
];

const EN_UNDER_20 = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten',
  'eleven', 'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen', 'seventeen', 'eighteen', 'nineteen'];
const EN_TENS = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];

const LANGUAGES = {
  bn: {
    under100: (n) => BN_UNDER_100[n],
    hundreds: (n) => `${BN_UNDER_100[n]}শত`,
    scales: ['কোটি', 'লক্ষ', 'হাজার'],
    currency: 'টাকা',
    paisa: 'পয়সা',
    only: 'মাত্র',
    minus: 'ঋণাত্মক',
    and: ''
  },
  en: {
    under100: (n) => (n < 20 ? EN_UNDER_20[n] : EN_TENS[Math.floor(n / 10)] + (n % 10 ? `-${EN_UNDER_20[n % 10]}` : '')),
    hundreds: (n) => `${EN_UNDER_20[n]} hundred`,
    scales: ['crore', 'lakh', 'thousand'],
    currency: 'taka',
    paisa: 'paisa',
    only: 'only',
    minus: 'minus',
    and: 'and'
  }
};

// A whole number in words: crore, lakh, thousand, hundred, then the rest; a count of crores above
// ninety-nine is itself counted the same way.
function wholeWords(n, words) {
  if (n === 0) return [];
  if (n >= 10000000) return [...wholeWords(Math.floor(n / 10000000), words), words.scales[0], ...wholeWords(n % 10000000, words)];
  const parts = [];
  const lakhs = Math.floor(n / 100000);
  const thousands = Math.floor((n % 100000) / 1000);
  const hundreds = Math.floor((n % 1000) / 100);
  const rest = n % 100;
  if (lakhs) parts.push(words.under100(lakhs), words.scales[1]);
  if (thousands) parts.push(words.under100(thousands), words.scales[2]);
  if (hundreds) parts.push(words.hundreds(hundreds));
  if (rest) parts.push(words.under100(rest));
  return parts;
}

// The amount in words in the language `lang` ("bn", else English), with paisa when it has any:
// rounded to paisa as `money` rounds the figure beside it, so the two always agree.
export function amountInWords(value, lang) {
  const words = LANGUAGES[lang === 'bn' ? 'bn' : 'en'];
  const number = Number(value);
  const paisaTotal = Math.abs(toPaisa(value));
  const taka = Math.floor(paisaTotal / 100);
  const paisa = paisaTotal % 100;
  const parts = [];
  if (number < 0 && paisaTotal > 0) parts.push(words.minus);
  parts.push(...(taka ? wholeWords(taka, words) : [words.under100(0)]), words.currency);
  if (paisa) parts.push(...(words.and ? [words.and] : []), words.under100(paisa), words.paisa);
  parts.push(words.only);
  const text = parts.join(' ');
  return text.charAt(0).toUpperCase() + text.slice(1);
}
