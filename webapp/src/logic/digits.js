// Bengali digits (০–৯) and full-width digits (０–９, as some keyboards of East Asian scripts type
// them) in a text, read as the digits 0–9.
const BENGALI_ZERO = 0x09e6;
const FULL_WIDTH_ZERO = 0xff10;

export function westernDigits(text) {
  return String(text)
    .replace(/[০-৯]/g, (digit) => String(digit.charCodeAt(0) - BENGALI_ZERO))
    .replace(/[０-９]/g, (digit) => String(digit.charCodeAt(0) - FULL_WIDTH_ZERO));
}

// The digits 0–9 of a text written as Bengali digits (০–৯); other characters stay.
export function bengaliDigits(text) {
  return String(text).replace(/[0-9]/g, (digit) => String.fromCharCode(BENGALI_ZERO + Number(digit)));
}
