#include "session_store.hpp"

#include "digests.hpp"

namespace tovra::server {

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SessionStore::SessionStore(SqlDatabase& db) : db_(db) {
  std::lock_guard lock(db_.mutex);
  db_.script(R"sql(
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  account BIGINT NOT NULL,
  device TEXT NOT NULL,
  created BIGINT NOT NULL,
  last_used BIGINT NOT NULL,
  expires BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_by_device ON sessions (account, device);
)sql");
}

std::string SessionStore::insert(std::int64_t account, const std::string& device) {
  std::string token = new_session_token();
  auto now = now_ms();
  db_.run("INSERT INTO sessions (token_hash, account, device, created, last_used, expires) VALUES (?, ?, ?, ?, ?, ?)",
          {sha256_hex(token), account, device, now, now, now + session_lifetime_ms});
  return token;
}

std::string SessionStore::issue(std::int64_t account, const std::string& device) {
  std::lock_guard lock(db_.mutex);
  SqlTransaction transaction(db_);
  db_.run("DELETE FROM sessions WHERE account = ? AND device = ?", {account, device});
  std::string token = insert(account, device);
  transaction.commit();
  return token;
}

std::string SessionStore::issue_only(std::int64_t account, const std::string& device) {
  std::lock_guard lock(db_.mutex);
  SqlTransaction transaction(db_);
  db_.run("DELETE FROM sessions WHERE account = ?", {account});
  std::string token = insert(account, device);
  transaction.commit();
  return token;
}

std::optional<SessionOwner> SessionStore::check(const std::string& token) {
  std::string hash = sha256_hex(token);
  auto now = now_ms();
  std::lock_guard lock(db_.mutex);
  auto rows = db_.run("SELECT account, device, last_used FROM sessions WHERE token_hash = ? AND expires > ?", {hash, now});
  if (rows.empty()) return std::nullopt;
  if (rows[0].integer(2) + session_renewal_ms <= now)
    db_.run("UPDATE sessions SET last_used = ?, expires = ? WHERE token_hash = ?", {now, now + session_lifetime_ms, hash});
  return SessionOwner{rows[0].integer(0), rows[0].text(1)};
}

void SessionStore::revoke_device(std::int64_t account, const std::string& device) {
  std::lock_guard lock(db_.mutex);
  db_.run("DELETE FROM sessions WHERE account = ? AND device = ?", {account, device});
}

}  // namespace tovra::server
