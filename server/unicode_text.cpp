#include "unicode_text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace tovra::server {

std::string nfc(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normaliser = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return utf8;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  // fromUTF8 puts U+FFFD for a broken sequence: such text is left as it came.
  std::string round_trip;
  text.toUTF8String(round_trip);
  if (round_trip != utf8) return utf8;
  icu::UnicodeString normal = normaliser->normalize(text, status);
  if (U_FAILURE(status)) return utf8;
  std::string out;
  normal.toUTF8String(out);
  return out;
}

}  // namespace tovra::server
