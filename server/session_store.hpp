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

struct SessionOwner {
  std::int64_t account;  // the accounts table's row
  std::string device;
};

inline constexpr std::int64_t session_lifetime_ms = 180LL * 24 * 3600 * 1000;
inline constexpr std::int64_t session_renewal_ms = 24LL * 3600 * 1000;

std::int64_t now_ms();

class SessionStore {
 public:
  // Creates its table when missing.
  explicit SessionStore(SqlDatabase& db);

  // A new token for this device, ending the device's older session.
  std::string issue(std::int64_t account, const std::string& device);
  // A new token for this device, ending every other session of the account.
  std::string issue_only(std::int64_t account, const std::string& device);
  // The owner of a live session; renews it when its last renewal is a day old.
  std::optional<SessionOwner> check(const std::string& token);
  void revoke_device(std::int64_t account, const std::string& device);

 private:
  std::string insert(std::int64_t account, const std::string& device);
  SqlDatabase& db_;
};

}  // namespace tovra::server
