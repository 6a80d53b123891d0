/*
 * Many units of one building at once: floors from–to, the same number of flats on each floor,
 * lettered from A (floors 1 to 6 with 4 flats give 1A, 1B, 1C, 1D, 2A … 6D), all with one rent and
 * service charge. Codes stay unique within the building: a code the building already has (blanks
 * and letter case aside) is skipped and named, never added twice. Units of other buildings may
 * carry the same codes.
 */
import { amountOf, amountProblem, PROBLEMS } from './checks.js';
import { westernDigits } from './digits.js';
import { buildingName } from './buildings.js';
import { isPlainRecord } from './values.js';

export const MOST_FLOORS = 100;
export const MOST_FLATS = 26;

export const BATCH_PROBLEMS = {
  floor: ['০ বা তার বেশি একটি পূর্ণ সংখ্যা লিখুন', 'Enter a whole number, 0 or more'],
  floorOrder: ['শেষ তলা প্রথম তলার নিচে হতে পারে না', 'The last floor cannot be below the first'],
  tooManyFloors: [`একবারে সর্বোচ্চ ${MOST_FLOORS}টি তলা`, `At most ${MOST_FLOORS} floors at once`],
  flats: [`১ থেকে ${MOST_FLATS}টি ফ্ল্যাট লিখুন`, `Enter 1 to ${MOST_FLATS} flats`],
  nothingNew: ['সব কোড এই ভবনে আগে থেকেই আছে', 'Every code is already in this building']
};

// A whole number typed with Western or Bengali digits; null for anything else.
function wholeNumber(text) {
  const trimmed = westernDigits(text === undefined || text === null ? '' : text).trim();
  return /^[0-9]+$/.test(trimmed) ? Number(trimmed) : null;
}

const codeKey = (code) => String(code).trim().toUpperCase();

export function flatLetter(n) {
  return String.fromCharCode(65 + n);
}

/*
 * `typed`: { building, floorFrom, floorTo, flats, rent, service } as the form's texts. `units`: the
 * stored units. Gives `problems` (field name → [Bengali, English]) and, when there are none, the
 * units to add ({ property, unit, floor, rent, service }) and the codes skipped.
 */
export function planUnitBatch(typed, units) {
  const problems = {};
  const building = buildingName(typed.building);
  if (!building) problems.building = PROBLEMS.required;
  const floorFrom = wholeNumber(typed.floorFrom);
  const floorTo = wholeNumber(typed.floorTo);
  if (floorFrom === null) problems.floorFrom = BATCH_PROBLEMS.floor;
  if (floorTo === null) problems.floorTo = BATCH_PROBLEMS.floor;
  else if (floorFrom !== null && floorTo < floorFrom) problems.floorTo = BATCH_PROBLEMS.floorOrder;
  else if (floorFrom !== null && floorTo - floorFrom + 1 > MOST_FLOORS) problems.floorTo = BATCH_PROBLEMS.tooManyFloors;
  const flats = wholeNumber(typed.flats);
  if (flats === null || flats < 1 || flats > MOST_FLATS) problems.flats = BATCH_PROBLEMS.flats;
  const rentProblem = amountProblem(typed.rent === undefined ? '' : typed.rent);
  if (rentProblem) problems.rent = rentProblem;
  const serviceProblem = amountProblem(typed.service === undefined ? '' : typed.service);
  if (serviceProblem) problems.service = serviceProblem;
  if (Object.keys(problems).length) return { problems, add: [], skipped: [] };

  const taken = new Set(units.filter((unit) => isPlainRecord(unit) && buildingName(unit.property) === building)
    .map((unit) => codeKey(unit.unit)));
  const add = [];
  const skipped = [];
  const rent = amountOf(typed.rent);
  const service = amountOf(typed.service);
  for (let floor = floorFrom; floor <= floorTo; floor++) {
    for (let flat = 0; flat < flats; flat++) {
      const code = `${floor}${flatLetter(flat)}`;
      if (taken.has(codeKey(code))) skipped.push(code);
      else add.push({ property: building, unit: code, floor: String(floor), rent, service });
    }
  }
  if (add.length === 0) problems.flats = BATCH_PROBLEMS.nothingNew;
  return { problems, add, skipped };
}
