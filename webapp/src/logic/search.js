// Text as a search compares it: Bengali digits read as 0–9, letters in one case, one Unicode form
// (a Bengali letter typed as one code point or as letter and nukta is the same letter), no invisible
// joiners, no dashes, and no blanks or dots between digits, so "০১৭১১-০০০১০১", "01711 000101" and
// "01711000101" are one text.
import { westernDigits } from './digits.js';
import { normalisePhone } from './phone.js';

const JOINERS = /[\u200b-\u200d\u2060\ufeff]/g;
const DASHES = /[-\u2010-\u2015\u2212]/g;
const DIGIT_GAPS = /(\d)[\s.()]+(?=\d)/g;
// Between the texts of one record: matches no blank, so a match never runs from one field into the next.
const FIELD_BREAK = '\u0001';

export function searchText(text) {
  return westernDigits(text).toLowerCase().normalize('NFC')
    .replace(JOINERS, '').replace(DASHES, '').replace(DIGIT_GAPS, '$1');
}

// One text for all the searched values of a record; missing values count as empty.
export function recordSearchText(values) {
  return searchText(values.map((value) => (value === undefined || value === null ? '' : String(value))).join(FIELD_BREAK));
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
