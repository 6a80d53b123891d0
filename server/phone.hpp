#pragma once
// Bangladeshi mobile numbers, read exactly as the web application reads them (its
// logic/phone.js): Bengali or full-width digits, blanks, dashes of every kind, dots and brackets,
// and the country code as +880, 880 or 00880 all name one number, stored as 01XXXXXXXXX. Text that
// is no valid UTF-8 is refused. tests/cases/phones.json holds the cases both sides are tested on.
#include <string>

namespace tovra::server {

struct PhoneReading {
  std::string phone;          // 01XXXXXXXXX when the text names a mobile number
  const char* problem = nullptr;  // otherwise one of the refusal messages
};

PhoneReading normalise_phone(const std::string& typed);

// The number of characters (Unicode code points) of UTF-8 text.
std::size_t character_count(const std::string& text);

}  // namespace tovra::server
