#pragma once
// What sync keeps per account: the key record (opaque), the devices, the envelopes in order with
// their hash chain, join offers, blob chunks and the latest snapshot's place. Written once over
// SqlDatabase, so SQLite and PostgreSQL hold the same tables. Every write for one account runs in
// one transaction that first locks the account's row, so inserts for one account are serialized,
// also across server instances sharing one PostgreSQL; a reply is made only after the commit.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sql_database.hpp"

namespace tovra::server {

struct SyncCaller {
  std::int64_t account;  // the accounts table's row
  std::string device;
};

// Whom a session token lets in: nobody (no live session), a device the account removed, or a caller.
struct SyncEntry {
  std::optional<SyncCaller> caller;
  bool removed = false;
};

// `code` empty: done, `body` holds the reply's members. Otherwise a refusal code of the
// protocol, with `body` holding its extra members (expected, head, used...).
struct SyncResult {
  std::string code;
  nlohmann::json body = nlohmann::json::object();
};

// What a request that checks its session itself gives: whom the session let in, and the result,
// which means something only when the entry has a caller that is not removed.
struct SessionChecked {
  SyncEntry entry;
  SyncResult result;
};

struct ChunkName {
  std::string blob;
  std::int64_t index;
};

struct IncomingEnvelope {
  std::int64_t seq;
  std::string stamp;
  std::int64_t v;
  std::string data;   // base64 as sent (checked canonical)
  std::string bytes;  // what it decodes to
};

inline constexpr std::int64_t join_offer_ms = 15LL * 60 * 1000;
inline constexpr int live_join_offers = 5;
inline constexpr std::size_t pull_data_bytes = 1024 * 1024;

class SyncStore {
 public:
  // Creates its tables when missing. `quota`: bytes of data, chunks and key record per account.
  SyncStore(SqlPool& pool, std::int64_t quota);

  // The session under `token_hash` and its device's state in one query; renews the session when
  // due and notes when the device was last seen (to the minute).
  SyncEntry enter(const std::string& token_hash);
  // Push and pull, the requests a device makes most, do what `enter` does in their own first
  // batch of statements, which saves them a round trip to the database.
  SessionChecked push(const std::string& token_hash, const std::vector<IncomingEnvelope>& envelopes);
  SessionChecked pull(const std::string& token_hash, std::int64_t since, const std::string& chain, std::int64_t limit);

  SyncResult status(const SyncCaller& caller);
  SyncResult enable(const SyncCaller& caller, const std::string& keys, const std::string& label);
  SyncResult enroll(const SyncCaller& caller, const std::string& label);
  SyncResult replace_keys(const SyncCaller& caller, const std::string& keys);
  SyncResult offer_join(const SyncCaller& caller, const std::string& join, const std::string& wrapped);
  SyncResult take_join(const SyncCaller& caller, const std::string& join);
  // Marks the device removed for good and ends its sessions.
  SyncResult remove_device(const SyncCaller& caller, const std::string& device);
  SyncResult blob_have(const SyncCaller& caller, const std::string& blob);
  SyncResult blob_done(const SyncCaller& caller, const std::string& blob, std::int64_t count);
  SyncResult snapshot(const SyncCaller& caller, const std::string& blob, std::int64_t position,
                      const std::string& chain, std::int64_t size, std::int64_t chunks);
  SyncResult put_chunk(const SyncCaller& caller, const std::string& blob, std::int64_t index, const std::string& bytes);
  // The chunk's bytes, or nothing when it is not stored.
  std::optional<std::string> chunk(const SyncCaller& caller, const std::string& blob, std::int64_t index);
  // Several chunks in the order asked, nothing where one is not stored; the list stops before the
  // chunk that would take its bytes past `budget`, and always holds the first.
  std::vector<std::optional<std::string>> chunks(const SyncCaller& caller, const std::vector<ChunkName>& wanted,
                                                 std::size_t budget);

 private:
  struct AccountRow {
    bool enabled = false;
    std::optional<std::string> keys;
    std::int64_t head_position = 0;
    std::string head_chain;
    std::int64_t used = 0;
    std::int64_t next_series = 0;
  };
  struct DeviceRow {
    std::optional<std::string> series;  // empty: not enrolled
    bool removed = false;
    std::int64_t last_seq = 0;
  };
  // What the session's row (see `session_row`) tells: whom it lets in, the device's row, and the
  // statements that note the visit when due (the session's renewal, the device's last seen).
  struct Visit {
    SyncEntry entry;
    std::optional<DeviceRow> device;
    std::optional<SqlStatement> renewal, seen;
    std::vector<SqlStatement> notes() const;
  };
  // The live session under `token_hash` with its device's row.
  static SqlStatement session_row(const std::string& token_hash, std::int64_t now);
  static Visit visit_of(const SqlRows& rows, const std::string& token_hash, std::int64_t now);
  // The statement that reads the account's row and locks it until the commit.
  static SqlStatement account_lock(const SqlDatabase& db, std::int64_t account);
  // The same for the account of the live session under `token_hash`.
  static SqlStatement session_account_lock(const SqlDatabase& db, const std::string& token_hash, std::int64_t now);
  // Inside a transaction: the account's row, created when missing and locked until the commit.
  static AccountRow lock_account(SqlDatabase& db, std::int64_t account);
  // What a write by `caller` reads first, with the transaction's begin: the account's row, locked
  // (missing: sync is off), then the device's row.
  static std::vector<SqlStatement> writer_rows(const SqlDatabase& db, const SyncCaller& caller);
  static AccountRow account_of(const SqlRows& rows);
  static std::optional<DeviceRow> device_of(const SqlRows& rows);
  static std::optional<DeviceRow> device_row(SqlDatabase& db, const SyncCaller& caller);
  // The refusal for a device that may not write, or empty when it may.
  std::optional<SyncResult> refuse_writer(const AccountRow& account, const std::optional<DeviceRow>& device);
  SyncResult over_quota(const AccountRow& account) const;

  SqlPool& pool_;
  std::int64_t quota_;
};

// The series letters of the n-th enrolled device (from 0): "A".."Z", "AA", "AB"...
std::string series_letters(std::int64_t n);

}  // namespace tovra::server
