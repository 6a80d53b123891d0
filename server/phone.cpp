#include "phone.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include <boost/locale/utf.hpp>

#include "messages.hpp"

namespace tovra::server {
namespace {

// The code points of UTF-8 text; nothing when it is not UTF-8: overlong forms (C0 B8 is no "8"),
// surrogates, code points above U+10FFFF and cut sequences are refused, never read as characters.
std::optional<std::vector<char32_t>> code_points(const std::string& text) {
  using utf8 = boost::locale::utf::utf_traits<char>;
  std::vector<char32_t> points;
  for (auto at = text.begin(); at != text.end();) {
    boost::locale::utf::code_point point = utf8::decode(at, text.end());
    if (point == boost::locale::utf::illegal || point == boost::locale::utf::incomplete) return std::nullopt;
    points.push_back(static_cast<char32_t>(point));
  }
  return points;
}

// JavaScript's \s: the blanks and line ends of Unicode, and the byte-order mark.
bool is_js_blank(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
         c == 0xFEFF;
}

// Bengali (০–৯) and full-width (０–９) digits as the digits 0–9.
char32_t western_digit(char32_t c) {
  if (c >= 0x09E6 && c <= 0x09EF) return U'0' + (c - 0x09E6);
  if (c >= 0xFF10 && c <= 0xFF19) return U'0' + (c - 0xFF10);
  return c;
}

// The dashes the web application passes over between digits (its logic/dashes.js): the hyphen,
// U+2010 to U+2015 (hyphen, non-breaking hyphen, figure dash, en dash, em dash, horizontal bar), the
// minus sign, and the small em dash, small hyphen-minus and full-width hyphen-minus.
bool is_dash(char32_t c) {
  return c == U'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE58 || c == 0xFE63 || c == 0xFF0D;
}

}  // namespace

PhoneReading normalise_phone(const std::string& typed) {
  auto points = code_points(typed);
  if (!points) return {"", messages::phone_letters};
  std::string compact;
  for (char32_t c : *points) {
    c = western_digit(c);
    if (is_js_blank(c) || is_dash(c) || c == U'.' || c == U'(' || c == U')') continue;
    bool sign = c == U'+' && compact.empty();
    if (!sign && (c < U'0' || c > U'9')) return {"", messages::phone_letters};
    compact += static_cast<char>(c);
  }
  if (compact.empty() || compact == "+") return {"", messages::phone_letters};
  std::string digits = compact[0] == '+' ? compact.substr(1) : compact;
  if (digits.rfind("00880", 0) == 0) digits.erase(0, 2);
  // The country code replaces the leading 0, though some keep it: +880 01711…
  if (digits.rfind("880", 0) == 0) {
    digits.erase(0, 3);
    if (digits.empty() || digits[0] != '0') digits = "0" + digits;
  }
  if (digits.size() != 11) return {"", messages::phone_length};
  if (digits[0] != '0' || digits[1] != '1' || digits[2] < '3') return {"", messages::phone_prefix};
  return {digits, nullptr};
}

std::size_t character_count(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

}  // namespace tovra::server
