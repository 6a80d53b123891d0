/*
 * Keeps login sessions as rows of one SQL table, found by the hash of their token. Both ways of
 * issuing delete older rows and add the new one through a shared insert, within one transaction on
 * a leased connection. Renewal only builds a statement, which the caller has to run.
 */
#include "session_store.hpp"

#include "digests.hpp"

namespace tovra::server {

// Wall-clock time, because the values are stored and compared after a restart, where a steady
// clock's would mean nothing.
std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SessionStore::SessionStore(SqlPool& pool) : pool_(pool) {
  auto db = pool_.lease();
  db->script(R"sql(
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

std::optional<SqlStatement> session_renewal(const std::string& token_hash, std::int64_t last_used, std::int64_t now) {
  // With last_used 0, a now of 86,399,999 gives no statement and 86,400,000 gives one.
  if (last_used + session_renewal_ms > now) return std::nullopt;
  // An update, so a session deleted in the meantime matches no row and is not brought back.
  return SqlStatement{"UPDATE sessions SET last_used = ?, expires = ? WHERE token_hash = ?",
                      {now, now + session_lifetime_ms, token_hash}};
}

// Callers delete the device's rows first, in the same transaction: the index on account and device
// is not unique, so the table would accept a second session.
std::string SessionStore::insert(SqlDatabase& db, std::int64_t account, const std::string& device) {
  std::string token = new_session_token();
  auto now = now_ms();
  db.run("INSERT INTO sessions (token_hash, account, device, created, last_used, expires) VALUES (?, ?, ?, ?, ?, ?)",
          {sha256_hex(token), account, device, now, now, now + session_lifetime_ms});
  return token;
}

std::string SessionStore::issue(std::int64_t account, const std::string& device) {
  auto db = pool_.lease();
  SqlTransaction transaction(*db);
  db->run("DELETE FROM sessions WHERE account = ? AND device = ?", {account, device});
  std::string token = insert(*db, account, device);
  transaction.commit();
  return token;
}

std::string SessionStore::issue_only(std::int64_t account, const std::string& device) {
  auto db = pool_.lease();
  SqlTransaction transaction(*db);
  // No device condition, so this device's own older session goes too.
  db->run("DELETE FROM sessions WHERE account = ?", {account});
  std::string token = insert(*db, account, device);
  transaction.commit();
  return token;
}

void SessionStore::revoke_device(std::int64_t account, const std::string& device) {
  auto db = pool_.lease();
  db->run("DELETE FROM sessions WHERE account = ? AND device = ?", {account, device});
}

}  // namespace tovra::server
