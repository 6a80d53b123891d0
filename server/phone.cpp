#include "phone.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "messages.hpp"

namespace tovra::server {
namespace {

// The code points of UTF-8 text; empty when it is not UTF-8.
std::optional<std::vector<char32_t>> code_points(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) return std::nullopt;
    char32_t point = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    points.push_back(point);
    i += static_cast<std::size_t>(extra) + 1;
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

}  // namespace

PhoneReading normalise_phone(const std::string& typed) {
  auto points = code_points(typed);
  if (!points) return {"", messages::phone_letters};
  std::string compact;
  for (char32_t c : *points) {
    c = western_digit(c);
    if (is_js_blank(c) || c == U'-' || c == U'.' || c == U'(' || c == U')') continue;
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
    if (digits.empty() || digits[0] != '0') digits.insert(0, "0");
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
