#pragma once
// Login sessions for sync. A token is shown once, to the device that logged in; the store keeps
// only its SHA-256, so a copy of the database opens no session. One live session per account and
// device; a session lasts 180 days after its last use, renewed at most once a day.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "sql_database.hpp"

namespace tovra::server {

inline constexpr std::int64_t session_lifetime_ms = 180LL * 24 * 3600 * 1000;
inline constexpr std::int64_t session_renewal_ms = 24LL * 3600 * 1000;

std::int64_t now_ms();

// The statement renewing the session found under `token_hash`, when its last renewal is a day old.
// Sync checks a session in the same query that reads the device (SyncStore), and renews it with this.
std::optional<SqlStatement> session_renewal(const std::string& token_hash, std::int64_t last_used, std::int64_t now);

class SessionStore {
 public:
  // Creates its table when missing.
  explicit SessionStore(SqlPool& pool);

  // A new token for this device, ending the device's older session.
  std::string issue(std::int64_t account, const std::string& device);
  // A new token for this device, ending every other session of the account.
  std::string issue_only(std::int64_t account, const std::string& device);
  void revoke_device(std::int64_t account, const std::string& device);

 private:
  static std::string insert(SqlDatabase& db, std::int64_t account, const std::string& device);
  SqlPool& pool_;
};

}  // namespace tovra::server
