#pragma once
// Reading one sync request's members as hostile input: every member is checked for its type, its
// shape and its size before anything is stored; a member that fails throws `BadSyncRequest`.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tovra::server {

class BadSyncRequest : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Integers the page's JavaScript can hold exactly.
inline constexpr std::int64_t largest_safe_integer = (std::int64_t{1} << 53) - 1;

// Ids: [A-Za-z0-9_-]{1,64}.
bool is_sync_id(const std::string& text);
// The bytes of standard, padded base64 written the one canonical way; throws when it is not, or
// when it would decode to more than `max_bytes`.
std::string decode_base64(const std::string& text, std::size_t max_bytes);

class SyncMembers {
 public:
  explicit SyncMembers(const nlohmann::json& object) : object_(object) {}

  std::string id(const char* name) const;
  // A text without NUL, at most `max_bytes` long (empty allowed when `min_bytes` is 0).
  std::string text(const char* name, std::size_t max_bytes, std::size_t min_bytes = 1) const;
  // Base64 text of at most `max_text` characters; gives the text as sent.
  std::string base64(const char* name, std::size_t max_text) const;
  std::int64_t integer(const char* name, std::int64_t min, std::int64_t max) const;
  std::int64_t integer_or(const char* name, std::int64_t min, std::int64_t max, std::int64_t fallback) const;
  const nlohmann::json& array(const char* name) const;

 private:
  const nlohmann::json& member(const char* name) const;
  const nlohmann::json& object_;
};

}  // namespace tovra::server
