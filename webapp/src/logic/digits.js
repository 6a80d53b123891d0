// Bengali digits (০–৯) typed into a text, read as the digits 0–9.
const BENGALI_ZERO = 0x09e6;

export function westernDigits(text) {
  return String(text).replace(/[০-৯]/g, (digit) => String(digit.charCodeAt(0) - BENGALI_ZERO));
}
