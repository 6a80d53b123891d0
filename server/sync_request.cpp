/*
 * Turns the members of one parsed JSON request into checked C++ values and throws BadSyncRequest
 * at the first that does not fit. The typed readers fetch a value through `member`, directly or by
 * way of one another, test its JSON type and then its content. What `array` returns is a reference
 * into the request, so the request must outlive it. The error texts name the member or the kind of
 * fault, not the value received.
 */
#include "sync_request.hpp"

#include <sodium.h>

#include <cctype>

#include <vector>

namespace tovra::server {

bool is_sync_id(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  // The unsigned char keeps bytes from 0x80 up from reaching isalnum as negative numbers, and the
  // comparison with 0x80 leaves only ASCII, whatever the locale.
  for (unsigned char c : text)
    if (!(std::isalnum(c) && c < 0x80) && c != '_' && c != '-') return false;
  return true;
}

std::string decode_base64(const std::string& text, std::size_t max_bytes) {
  constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
  // Padding can take up to 2 bytes off three quarters of the text, hence the allowance: with
  // `max_bytes` 4, 8 characters pass here (6 <= 6) but may hold 5 or 6 bytes, which the exact test
  // after decoding refuses.
  if (text.size() % 4 != 0 || text.size() / 4 * 3 > max_bytes + 2) throw BadSyncRequest("base64 of the wrong length");
  std::string bytes(text.size() / 4 * 3 + 1, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out, bytes.size(), text.data(), text.size(), nullptr, &length, &end, variant) != 0 ||
      end != text.data() + text.size())
    throw BadSyncRequest("not base64");
  if (length > max_bytes) throw BadSyncRequest("base64 too long");
  // One way of writing each value: the bytes written back must be the text received. Whole groups
  // of four characters have one reading each, so only the length and the last group are compared.
  if (text.size() != sodium_base64_ENCODED_LEN(length, variant) - 1) throw BadSyncRequest("base64 not in its one form");
  if (length > 0) {
    // For 4 bytes `last` is 1: byte 3 alone is encoded again, giving four padded characters to
    // compare.
    std::size_t last = length % 3 == 0 ? 3 : length % 3;
    char again[sodium_base64_ENCODED_LEN(3, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(again, sizeof again, out + length - last, last, variant);
    if (text.compare(text.size() - 4, 4, again) != 0) throw BadSyncRequest("base64 not in its one form");
  }
  bytes.resize(length);
  return bytes;
}

const nlohmann::json& SyncMembers::member(const char* name) const {
  auto found = object_.find(name);
  if (found == object_.end()) throw BadSyncRequest(std::string("no member ") + name);
  return *found;
}

std::string SyncMembers::id(const char* name) const {
  const auto& value = member(name);
  if (!value.is_string() || !is_sync_id(value.get_ref<const std::string&>()))
    throw BadSyncRequest(std::string("member ") + name + " is not an id");
  return value.get<std::string>();
}

std::string SyncMembers::text(const char* name, std::size_t max_bytes, std::size_t min_bytes) const {
  const auto& value = member(name);
  if (!value.is_string()) throw BadSyncRequest(std::string("member ") + name + " is not a text");
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() > max_bytes || text.size() < min_bytes || text.find('\0') != std::string::npos)
    throw BadSyncRequest(std::string("member ") + name + " has the wrong size");
  return text;
}

std::string SyncMembers::base64(const char* name, std::size_t max_text) const {
  std::string value = text(name, max_text, 0);
  // Decoding is only a test of the form here: the bytes are never more than the characters, so
  // this limit adds nothing to the one in `text`.
  decode_base64(value, max_text);
  return value;
}

std::int64_t SyncMembers::integer(const char* name, std::int64_t min, std::int64_t max) const {
  const auto& value = member(name);
  std::int64_t number = 0;
  if (value.is_number_unsigned()) {
    // Compared before the cast, so a value above the signed range cannot turn negative.
    auto unsigned_value = value.get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(largest_safe_integer)) throw BadSyncRequest("integer too large");
    number = static_cast<std::int64_t>(unsigned_value);
  } else if (value.is_number_integer()) {
    number = value.get<std::int64_t>();
  } else {
    throw BadSyncRequest(std::string("member ") + name + " is not an integer");
  }
  if (number < min || number > max) throw BadSyncRequest(std::string("member ") + name + " out of range");
  return number;
}

std::int64_t SyncMembers::integer_or(const char* name, std::int64_t min, std::int64_t max, std::int64_t fallback) const {
  // A member that is present but null still throws; only an absent one takes `fallback`, which is
  // not held to the range.
  return object_.contains(name) ? integer(name, min, max) : fallback;
}

const nlohmann::json& SyncMembers::array(const char* name) const {
  const auto& value = member(name);
  if (!value.is_array()) throw BadSyncRequest(std::string("member ") + name + " is not a list");
  return value;
}

}  // namespace tovra::server
