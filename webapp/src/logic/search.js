// Text as a search compares it: Bengali digits read as 0–9, letters in one case, one Unicode form
// (a Bengali letter typed as one code point or as letter and nukta is the same letter), no invisible
// joiners, no dashes, and no blanks or dots between digits, so "০১৭১১-০০০১০১", "01711 000101" and
// "01711000101" are one text.
import { westernDigits } from './digits.js';
import { normalisePhone } from './phone.js';
import { DASH_CLASS } from './dashes.js';

// Invisible joiners and dashes of every kind.
const DROPPED = new RegExp(`[\\u200b-\\u200d\\u2060\\ufeff${DASH_CLASS}]`, 'g');
const DIGIT_GAPS = /(\d)[\s.()]+(?=\d)/g;
// Between the texts of one record: matches no blank, so a match never runs from one field into the next.
const FIELD_BREAK = '\u0001';

export function searchText(text) {
  return westernDigits(text).toLowerCase().normalize('NFC')
    .replace(DROPPED, '').replace(DIGIT_GAPS, '$1');
}

// The searched values of a record as one text, missing ones empty; what its search text is made of.
export function joinedValues(values) {
  return values.join(FIELD_BREAK);
}

// Tens of thousands of records share a few thousand names, units and methods: each value's text is
// made once. The field break is a character that no step above changes or joins across, so a
// record's text is the same made field by field as made whole.
const fieldTexts = new Map();

// Receipt and agreement numbers, unique to each record, need only their case and dashes changed.
const PLAIN = /^[0-9A-Za-z-]*$/;

function fieldSearchText(value) {
  const text = value === undefined || value === null ? '' : String(value);
  if (PLAIN.test(text)) return text.toLowerCase().replaceAll('-', '');
  let found = fieldTexts.get(text);
  if (found === undefined) {
    found = searchText(text);
    if (fieldTexts.size >= 200000) fieldTexts.clear();
    fieldTexts.set(text, found);
  }
  return found;
}

export function recordSearchText(values) {
  return values.map(fieldSearchText).join(FIELD_BREAK);
}

// The words of what was typed. A mobile number with the country code (+880…) is the number as stored.
export function searchWords(query) {
  return searchText(query).split(/\s+/).filter((word) => word !== '').map((word) => {
    const { phone } = normalisePhone(word);
    return phone || word;
  });
}

// A record matches when each word is found in its text.
export function matchesWords(text, words) {
  return words.every((word) => text.includes(word));
}
