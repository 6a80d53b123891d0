/*
 * Keeps each account's chain of envelopes, its devices, join offers and chunked blobs in SQL, and
 * answers with a SyncResult whose code is empty on success and names the refusal otherwise. The
 * writing actions open a transaction that first locks the account's row, then judge device, quota
 * and head by what they read under that lock, and commit last. `push` and `pull` check the session
 * along with their own work; the other actions take a caller that `enter` can supply. A snapshot
 * needs its blob complete: chunks first, then `blob_done`, then `snapshot`.
 */
#include "sync_store.hpp"

#include "digests.hpp"
#include "session_store.hpp"

namespace tovra::server {
namespace {

using nlohmann::json;

// `used` is the running total held against the quota: the length of `keys`, the size of each
// envelope and the size of each chunk, so whatever adds or deletes one of these must change it in
// the same transaction. `head_position` and `head_chain` repeat the last envelope's. A NULL
// `series` means not enrolled, while '' is a real series. As the tables are made only when absent,
// a column added here does not reach a database that already has the table.
const char* const schema = R"sql(
CREATE TABLE IF NOT EXISTS sync_accounts (
  account BIGINT PRIMARY KEY,
  enabled INTEGER NOT NULL DEFAULT 0,
  keys TEXT,
  head_position BIGINT NOT NULL DEFAULT 0,
  head_chain TEXT NOT NULL DEFAULT '',
  used BIGINT NOT NULL DEFAULT 0,
  next_series BIGINT NOT NULL DEFAULT 0,
  snapshot_blob TEXT,
  snapshot_position BIGINT,
  snapshot_chain TEXT,
  snapshot_size BIGINT,
  snapshot_chunks BIGINT,
  updated BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sync_devices (
  account BIGINT NOT NULL,
  device TEXT NOT NULL,
  label TEXT NOT NULL,
  series TEXT,
  added BIGINT NOT NULL,
  seen BIGINT NOT NULL,
  removed BIGINT,
  last_seq BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (account, device)
);
CREATE TABLE IF NOT EXISTS sync_envelopes (
  account BIGINT NOT NULL,
  position BIGINT NOT NULL,
  chain TEXT NOT NULL,
  device TEXT NOT NULL,
  seq BIGINT NOT NULL,
  stamp TEXT NOT NULL,
  v BIGINT NOT NULL,
  data TEXT NOT NULL,
  size BIGINT NOT NULL,
  PRIMARY KEY (account, position),
  UNIQUE (account, device, seq)
);
CREATE TABLE IF NOT EXISTS sync_joins (
  account BIGINT NOT NULL,
  join_id TEXT NOT NULL,
  wrapped TEXT NOT NULL,
  expires BIGINT NOT NULL,
  PRIMARY KEY (account, join_id)
);
CREATE TABLE IF NOT EXISTS sync_blobs (
  account BIGINT NOT NULL,
  blob TEXT NOT NULL,
  chunk_count BIGINT,
  complete INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account, blob)
);
CREATE TABLE IF NOT EXISTS sync_chunks (
  account BIGINT NOT NULL,
  blob TEXT NOT NULL,
  idx BIGINT NOT NULL,
  bytes BYTES NOT NULL,
  size BIGINT NOT NULL,
  PRIMARY KEY (account, blob, idx)
);
)sql";

// Values bound per statement stay far below SQLite's and PostgreSQL's limits (9 per row).
constexpr std::size_t rows_per_insert = 256;

SyncResult refused(std::string code, json extra = json::object()) { return {std::move(code), std::move(extra)}; }

json head_of(std::int64_t position, const std::string& chain) { return {{"position", position}, {"chain", chain}}; }

// NULL and empty text must stay apart in the answer: a device with series "" is enrolled, one with
// null is not.
json nullable_text(const SqlRow& row, std::size_t column) {
  return row.is_null(column) ? json(nullptr) : json(row.text(column));
}
json nullable_integer(const SqlRow& row, std::size_t column) {
  return row.is_null(column) ? json(nullptr) : json(row.integer(column));
}

}  // namespace

// Counts as spreadsheet columns do, with no zero digit: 0 gives "A", 25 "Z", 26 "AA", 27 "AB", 702
// "AAA". For 27, `rest` starts at 28: 27 % 26 is 1, so "B", then `rest` is 27 / 26 = 1, so "A"
// goes in front. From 0 up the result is never empty, so it cannot meet the first device's series
// "".
std::string series_letters(std::int64_t n) {
  std::string letters;
  for (std::int64_t rest = n + 1; rest > 0; rest = (rest - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  return letters;
}

SyncStore::SyncStore(SqlPool& pool, std::int64_t quota) : pool_(pool), quota_(quota) {
  auto db = pool_.lease();
  db->script(schema);
}

namespace {

// `account_of` reads these columns by number, so their order must change in both places. The
// trailing space lets the WHERE clause follow.
const char* const account_columns = "SELECT enabled, keys, head_position, head_chain, used, next_series FROM sync_accounts ";
// The account of the live session under the two values that follow: the token's hash and the time.
const char* const session_account = "(SELECT account FROM sessions WHERE token_hash = ? AND expires > ?)";

// The session's row: the session and its device's row, read by `SyncStore::visit_of`.
const char* const session_columns = "SELECT s.account, s.device, s.last_used, d.removed, d.seen, d.series, d.last_seq";
// The LEFT JOIN keeps a live session whose device has no row yet; its device columns are then
// NULL. Columns, joins and condition are separate strings because `pull` puts more columns and
// joins between them; values bound in its added joins come before the token's hash and the time.
const char* const session_joins = " FROM sessions s LEFT JOIN sync_devices d ON d.account = s.account AND d.device = s.device";
const char* const session_where = " WHERE s.token_hash = ? AND s.expires > ?";

// SQLite's write transaction already holds the whole file; PostgreSQL locks the one row read.
std::string locking(const SqlDatabase& db, std::string select) {
  if (db.is_postgres()) select += " FOR UPDATE";
  return select;
}

}  // namespace

// Gives no row, and so locks nothing, while the account has never written; `lock_account` deals
// with that case.
SqlStatement SyncStore::account_lock(const SqlDatabase& db, std::int64_t account) {
  return {locking(db, std::string(account_columns) + "WHERE account = ?"), {account}};
}

// Finds the account through the session, so the lock and the session check can travel in one go.
// Without a live session the inner select is NULL, which equals no account.
SqlStatement SyncStore::session_account_lock(const SqlDatabase& db, const std::string& token_hash, std::int64_t now) {
  return {locking(db, std::string(account_columns) + "WHERE account = " + session_account), {token_hash, now}};
}

SqlStatement SyncStore::session_row(const std::string& token_hash, std::int64_t now) {
  return {std::string(session_columns) + session_joins + session_where, {token_hash, now}};
}

// Runs no SQL itself: it reads a `session_row` answer and prepares the statements that note the
// visit, for the caller to run. No row leaves `entry.caller` empty, which means no live session.
// The `seen` update repeats its time condition in the WHERE clause, so a newer time written
// meanwhile by another request is not set back.
SyncStore::Visit SyncStore::visit_of(const SqlRows& rows, const std::string& token_hash, std::int64_t now) {
  Visit visit;
  if (rows.empty()) return visit;
  const auto& row = rows[0];
  SyncCaller caller{row.integer(0), row.text(1)};
  visit.entry.caller = caller;
  visit.renewal = session_renewal(token_hash, row.integer(2), now);
  // A removed device keeps its caller and the session's renewal, but gets no `device` and no
  // `seen` update.
  if (!row.is_null(3)) {
    visit.entry.removed = true;
    return visit;
  }
  // `seen` is NOT NULL in the table, so a NULL here can only come from the join finding no device.
  if (row.is_null(4)) return visit;  // no device row yet
  // `removed` is false because the removed case has already returned. A NULL series becomes
  // nullopt, which `refuse_writer` takes as not enrolled.
  visit.device = DeviceRow{row.is_null(5) ? std::nullopt : std::optional(row.text(5)), false, row.integer(6)};
  // Seen is told to the minute: a write per minute at most, whatever the device asks.
  if (row.integer(4) < now - 60 * 1000)
    visit.seen = SqlStatement{"UPDATE sync_devices SET seen = ? WHERE account = ? AND device = ? AND seen < ?",
                              {now, caller.account, caller.device, now - 60 * 1000}};
  return visit;
}

// Gives none, one or two statements. `enter` and `pull` run them at once; `push` sends them with
// its commit.
std::vector<SqlStatement> SyncStore::Visit::notes() const {
  std::vector<SqlStatement> statements;
  if (renewal) statements.push_back(*renewal);
  if (seen) statements.push_back(*seen);
  return statements;
}

// Reads the columns in the order of `account_columns`. Keys that are NULL stay nullopt, so
// `replace_keys` counts their old size as 0.
SyncStore::AccountRow SyncStore::account_of(const SqlRows& rows) {
  AccountRow found;
  if (rows.empty()) return found;
  const auto& row = rows[0];
  found.enabled = row.integer(0) != 0;
  if (!row.is_null(1)) found.keys = row.text(1);
  found.head_position = row.integer(2);
  found.head_chain = row.text(3);
  found.used = row.integer(4);
  found.next_series = row.integer(5);
  return found;
}

// For use inside a transaction, by actions that may come before the account has a row. Two first
// writes may both find nothing; ON CONFLICT lets both inserts pass, and the second select then
// locks the one row.
SyncStore::AccountRow SyncStore::lock_account(SqlDatabase& db, std::int64_t account) {
  auto lock = account_lock(db, account);
  auto rows = db.run(lock.sql, lock.values);
  if (rows.empty()) {
    // Only an account's first write finds no row: the others are spared this statement.
    db.run("INSERT INTO sync_accounts (account) VALUES (?) ON CONFLICT (account) DO NOTHING", {account});
    rows = db.run(lock.sql, lock.values);
  }
  return account_of(rows);
}

// The order is fixed: callers read the account from `first_answers()[0]` and the device from
// `first_answers()[1]`.
std::vector<SqlStatement> SyncStore::writer_rows(const SqlDatabase& db, const SyncCaller& caller) {
  // The device's row is read after the lock, so it is what the last write for the account left.
  return {account_lock(db, caller.account),
          {"SELECT series, removed, last_seq FROM sync_devices WHERE account = ? AND device = ?",
           {caller.account, caller.device}}};
}

// Nullopt means there is no row at all; a row with a NULL series gives a device whose `series` is
// empty. The columns are those of the second statement in `writer_rows`.
std::optional<SyncStore::DeviceRow> SyncStore::device_of(const SqlRows& rows) {
  if (rows.empty()) return std::nullopt;
  DeviceRow device;
  if (!rows[0].is_null(0)) device.series = rows[0].text(0);
  device.removed = !rows[0].is_null(1);
  device.last_seq = rows[0].integer(2);
  return device;
}

// Borrows only the second statement of `writer_rows`, so the caller must already hold the lock
// from `lock_account`.
std::optional<SyncStore::DeviceRow> SyncStore::device_row(SqlDatabase& db, const SyncCaller& caller) {
  auto select = writer_rows(db, caller)[1];
  return device_of(db.run(select.sql, select.values));
}

// The order decides which refusal a device sees: a removed one hears "removed" even when the
// account is not enabled. `series` is tested for presence, not content, so the first device with
// series "" may write.
std::optional<SyncResult> SyncStore::refuse_writer(const AccountRow& account, const std::optional<DeviceRow>& device) {
  if (device && device->removed) return refused("removed");
  if (!account.enabled) return refused("not_enabled");
  if (!device || !device->series) return refused("not_enrolled");
  return std::nullopt;
}

SyncResult SyncStore::over_quota(const AccountRow& account) const {
  return refused("quota", {{"used", account.used}, {"quota", quota_}});
}

// Checks a session outside any transaction. A recent visit yields no notes, and the call is then a
// single read.
SyncEntry SyncStore::enter(const std::string& token_hash) {
  auto now = now_ms();
  auto db = pool_.lease();
  auto session = session_row(token_hash, now);
  auto visit = visit_of(db->run(session.sql, session.values), token_hash, now);
  if (auto notes = visit.notes(); !notes.empty()) db->run_all(notes);
  return visit.entry;
}

// Only reads, and works for an account or device without a row: sync is then reported as not
// enabled, the head as position 0 with chain "", and `you` as not enrolled.
SyncResult SyncStore::status(const SyncCaller& caller) {
  auto db = pool_.lease();
  json body;
  auto owner = db->run("SELECT public_id FROM accounts WHERE id = ?", {caller.account});
  body["account"] = owner.empty() ? json(nullptr) : json(owner[0].text(0));
  auto rows = db->run("SELECT enabled, keys, head_position, head_chain, used, snapshot_blob, snapshot_position, "
                      "snapshot_chain, snapshot_size, snapshot_chunks FROM sync_accounts WHERE account = ?",
                      {caller.account});
  body["enabled"] = !rows.empty() && rows[0].integer(0) != 0;
  body["keys"] = rows.empty() ? json(nullptr) : nullable_text(rows[0], 1);
  body["head"] = rows.empty() ? head_of(0, "") : head_of(rows[0].integer(2), rows[0].text(3));
  body["used"] = rows.empty() ? 0 : rows[0].integer(4);
  body["quota"] = quota_;
  body["snapshot"] = nullptr;
  // `snapshot` writes these five columns in one statement, so a blob that is not NULL vouches for
  // the other four.
  if (!rows.empty() && !rows[0].is_null(5))
    body["snapshot"] = {{"blob", rows[0].text(5)},         {"position", rows[0].integer(6)},
                        {"chain", rows[0].text(7)},        {"size", rows[0].integer(8)},
                        {"chunks", rows[0].integer(9)}};
  body["devices"] = json::array();
  // This stands when the caller's device has no row; the loop replaces it when it meets that
  // device.
  body["you"] = {{"device", caller.device}, {"series", nullptr}, {"enrolled", false}, {"last_seq", 0}};
  auto devices = db->run("SELECT device, label, series, added, seen, removed, last_seq FROM sync_devices "
                         "WHERE account = ? ORDER BY added, device",
                         {caller.account});
  // Removed devices are listed too, with the time of removal. Sorting by `device` after `added`
  // keeps the order steady when two were added at the same time.
  for (const auto& device : devices) {
    body["devices"].push_back({{"device", device.text(0)},
                               {"label", device.text(1)},
                               {"series", nullable_text(device, 2)},
                               {"added", device.integer(3)},
                               {"seen", device.integer(4)},
                               {"removed", nullable_integer(device, 5)},
                               {"last_seq", device.integer(6)}});
    if (device.text(0) == caller.device)
      body["you"] = {{"device", caller.device},
                     {"series", nullable_text(device, 2)},
                     {"enrolled", !device.is_null(2) && device.is_null(5)},
                     {"last_seq", device.integer(6)}};
  }
  return {"", std::move(body)};
}

// Turns sync on once per account and enrolls the calling device with it. When two devices try
// together, the lock makes the second wait and then find the account enabled, so the first one's
// keys are not overwritten.
SyncResult SyncStore::enable(const SyncCaller& caller, const std::string& keys, const std::string& label) {
  auto now = now_ms();
  auto db = pool_.lease();
  SqlTransaction transaction(*db);
  auto account = lock_account(*db, caller.account);
  if (account.enabled) return refused("enabled");
  auto device = device_row(*db, caller);
  if (device && device->removed) return refused("removed");
  auto bytes = static_cast<std::int64_t>(keys.size());
  // Reaching the quota exactly is allowed; only going past it is refused. The text of the keys is
  // what counts, one per character stored.
  if (account.used + bytes > quota_) return over_quota(account);
  db->run("UPDATE sync_accounts SET enabled = 1, keys = ?, used = used + ?, updated = ? WHERE account = ?",
          {keys, bytes, now, caller.account});
  // The first device keeps its receipt numbers: series "".
  db->run("INSERT INTO sync_devices (account, device, label, series, added, seen) VALUES (?, ?, ?, '', ?, ?) "
          "ON CONFLICT (account, device) DO UPDATE SET label = excluded.label, series = ''",
          {caller.account, caller.device, label, now, now});
  transaction.commit();
  return {"", {{"series", ""}}};
}

// Gives a device its series. A repeated call from an enrolled device only renews the label and
// returns the same series, so a client that lost the reply can ask again without using up another.
SyncResult SyncStore::enroll(const SyncCaller& caller, const std::string& label) {
  auto now = now_ms();
  auto db = pool_.lease();
  SqlTransaction transaction(*db);
  auto account = lock_account(*db, caller.account);
  auto device = device_row(*db, caller);
  if (device && device->removed) return refused("removed");
  if (!account.enabled) return refused("not_enabled");
  if (device && device->series) {
    db->run("UPDATE sync_devices SET label = ? WHERE account = ? AND device = ?", {label, caller.account, caller.device});
    transaction.commit();
    return {"", {{"series", *device->series}}};
  }
  // `next_series` was read under the lock and moves on in the same transaction, so two devices
  // cannot get the same letters. The first enrolled this way gets "A", the next "B"; the device
  // that enabled sync took none.
  std::string series = series_letters(account.next_series);
  db->run("UPDATE sync_accounts SET next_series = next_series + 1, updated = ? WHERE account = ?", {now, caller.account});
  db->run("INSERT INTO sync_devices (account, device, label, series, added, seen) VALUES (?, ?, ?, ?, ?, ?) "
          "ON CONFLICT (account, device) DO UPDATE SET label = excluded.label, series = excluded.series",
          {caller.account, caller.device, label, series, now, now});
  transaction.commit();
  return {"", {{"series", series}}};
}

// Only the difference in size is charged: replacing 3000 characters by 2800 gives a `change` of
// -200 and lowers `used`.
SyncResult SyncStore::replace_keys(const SyncCaller& caller, const std::string& keys) {
  auto db = pool_.lease();
  SqlTransaction transaction(*db, writer_rows(*db, caller));
  auto account = account_of(transaction.first_answers()[0]);
  if (auto refusal = refuse_writer(account, device_of(transaction.first_answers()[1]))) return *refusal;
  // Both sizes are made signed before the subtraction; unsigned ones would wrap round when the new
  // keys are shorter.
  auto change = static_cast<std::int64_t>(keys.size()) - static_cast<std::int64_t>(account.keys ? account.keys->size() : 0);
  // Keys that shrink or keep their size pass even when the account is already over its quota.
  if (change > 0 && account.used + change > quota_) return over_quota(account);
  db->run("UPDATE sync_accounts SET keys = ?, used = used + ?, updated = ? WHERE account = ?",
          {keys, change, now_ms(), caller.account});
  transaction.commit();
  return {};
}

// Keeps a wrapped text under a join id for `join_offer_ms`, for `take_join` to hand out. Offers
// are not charged to the quota; their number is limited instead.
SyncResult SyncStore::offer_join(const SyncCaller& caller, const std::string& join, const std::string& wrapped) {
  auto now = now_ms();
  auto db = pool_.lease();
  SqlTransaction transaction(*db, writer_rows(*db, caller));
  auto account = account_of(transaction.first_answers()[0]);
  if (auto refusal = refuse_writer(account, device_of(transaction.first_answers()[1]))) return *refusal;
  // Expired offers go first, so that the count below is of live ones only.
  db->run("DELETE FROM sync_joins WHERE account = ? AND expires <= ?", {caller.account, now});
  // The offer being made is left out of the count, so renewing one under the same id works even
  // when the limit is reached.
  auto live = db->run("SELECT count(*) FROM sync_joins WHERE account = ? AND join_id <> ?", {caller.account, join});
  if (live.at(0).integer(0) >= live_join_offers) return refused("busy", {{"live", live_join_offers}});
  db->run("INSERT INTO sync_joins (account, join_id, wrapped, expires) VALUES (?, ?, ?, ?) "
          "ON CONFLICT (account, join_id) DO UPDATE SET wrapped = excluded.wrapped, expires = excluded.expires",
          {caller.account, join, wrapped, now + join_offer_ms});
  transaction.commit();
  return {"", {{"expires", now + join_offer_ms}}};
}

// An offer can be taken once: it is read and deleted under the account's lock, so of two takers
// the second finds nothing. There is no `refuse_writer` here, because the caller need not be
// enrolled to join.
SyncResult SyncStore::take_join(const SyncCaller& caller, const std::string& join) {
  auto now = now_ms();
  auto db = pool_.lease();
  SqlTransaction transaction(*db);
  lock_account(*db, caller.account);
  auto rows = db->run("SELECT wrapped FROM sync_joins WHERE account = ? AND join_id = ? AND expires > ?",
                      {caller.account, join, now});
  db->run("DELETE FROM sync_joins WHERE account = ? AND (join_id = ? OR expires <= ?)", {caller.account, join, now});
  // Committed before the answer is chosen, so expired offers are cleared away even when the reply
  // is "not_found".
  transaction.commit();
  if (rows.empty()) return refused("not_found");
  return {"", {{"wrapped", rows[0].text(0)}}};
}

// Appends a device's envelopes to the account's chain. Its steps are: lock and read, sort the
// envelopes into repeats and fresh ones, check the quota, build all the statements, then send them
// with the commit. A gap or conflicting repeat ends the sorting but not the push: with last seq 7
// and envelopes 8, 9 and 11, the first two are stored and the reply is "gap" with `expected` 10,
// `stored` 2 and `last_seq` 9.
SessionChecked SyncStore::push(const std::string& token_hash, const std::vector<IncomingEnvelope>& envelopes) {
  auto now = now_ms();
  auto db = pool_.lease();
  // The session and the device's row are read after the lock, so they are what the last write for
  // the account left; a session that is not live finds no account to lock.
  SqlTransaction transaction(*db, {session_account_lock(*db, token_hash, now), session_row(token_hash, now)});
  auto visit = visit_of(transaction.first_answers()[1], token_hash, now);
  // A refused request still notes the visit, as one checked before its action would.
  auto refuse = [&](SyncResult refusal) {
    transaction.commit_after(visit.notes());
    return SessionChecked{visit.entry, std::move(refusal)};
  };
  // The result is left empty: `entry` already says that the session is not live or the device is
  // removed.
  if (!visit.entry.caller || visit.entry.removed) return refuse({});
  const SyncCaller& caller = *visit.entry.caller;
  auto account = account_of(transaction.first_answers()[0]);
  const auto& device = visit.device;
  if (auto refusal = refuse_writer(account, device)) return refuse(*refusal);
  std::int64_t last = device->last_seq;
  // Pointers into `envelopes`, in unbroken order from `last` + 1, so an envelope's place follows
  // from its seq.
  std::vector<const IncomingEnvelope*> fresh;
  std::optional<SyncResult> stop;
  for (const auto& envelope : envelopes) {
    // The next seq counts what this request has already brought: with `last` 7 and two fresh
    // envelopes it is 10.
    std::int64_t expected = last + static_cast<std::int64_t>(fresh.size()) + 1;
    if (envelope.seq < expected) {
      // A repeat: fine when it is the same bytes as the one already taken.
      std::string kept;
      if (envelope.seq > last) {
        // The same seq twice in one request is not in the table yet, so it is compared with the
        // one waiting: with `last` 7, seq 9 is `fresh[1]`.
        kept = fresh[static_cast<std::size_t>(envelope.seq - last - 1)]->data;
      } else {
        auto rows = db->run("SELECT data FROM sync_envelopes WHERE account = ? AND device = ? AND seq = ?",
                            {caller.account, caller.device, envelope.seq});
        kept = rows.empty() ? std::string() : rows[0].text(0);
      }
      // Only `data` is compared. An equal repeat is skipped without being charged, so a client may
      // send again after losing a reply.
      if (kept != envelope.data) {
        stop = refused("seq_taken", {{"seq", envelope.seq}});
        break;
      }
      continue;
    }
    if (envelope.seq > expected) {
      stop = refused("gap", {{"expected", expected}});
      break;
    }
    fresh.push_back(&envelope);
  }
  std::int64_t bytes = 0;
  for (const auto* envelope : fresh) bytes += static_cast<std::int64_t>(envelope->bytes.size());
  // The fresh envelopes are judged together: if they do not all fit, none is stored, and this
  // refusal replaces a "gap" or "seq_taken" found above.
  if (account.used + bytes > quota_) return refuse(over_quota(account));

  // Both go on from the locked head, so no other push can take the same positions.
  std::int64_t position = account.head_position;
  std::string chain = account.head_chain;
  // Many rows to a statement, up to `rows_per_insert`.
  std::vector<SqlStatement> writes;
  std::vector<SqlValue> values;
  std::size_t rows = 0;
  // Turns the gathered values into one INSERT, with nine placeholders for each row; the count must
  // match the values added per envelope below. A vector that was moved from has no promised
  // content, hence the clear before the next batch.
  auto insert_rows = [&] {
    std::string sql = "INSERT INTO sync_envelopes (account, position, chain, device, seq, stamp, v, data, size) VALUES ";
    for (std::size_t i = 0; i < rows; ++i) sql += i == 0 ? "(?, ?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    writes.push_back({std::move(sql), std::move(values)});
    values.clear();
    rows = 0;
  };
  for (const auto* envelope : fresh) {
    ++position;
    // Each link is made from the one before it, so envelopes must be taken in order, and a change
    // to one would alter every later chain.
    chain = next_chain(chain, caller.device, envelope->seq, envelope->bytes);
    values.insert(values.end(), {caller.account, position, chain, caller.device, envelope->seq, envelope->stamp,
                                 envelope->v, envelope->data, static_cast<std::int64_t>(envelope->bytes.size())});
    // For 600 fresh envelopes this sends 256 and 256, and the call after the loop sends the
    // remaining 88.
    if (++rows == rows_per_insert) insert_rows();
  }
  // Without this test a push of repeats alone, or of exactly 256, would add an INSERT with no
  // rows, which is not valid SQL.
  if (rows > 0) insert_rows();
  std::int64_t last_seq = last + static_cast<std::int64_t>(fresh.size());
  // When all were repeats, the head and `last_seq` stay as they are, and the ordinary `seen` note
  // is kept.
  if (!fresh.empty()) {
    writes.push_back({"UPDATE sync_accounts SET head_position = ?, head_chain = ?, used = used + ?, updated = ? WHERE account = ?",
                      {position, chain, bytes, now, caller.account}});
    // This notes the device as seen too.
    writes.push_back({"UPDATE sync_devices SET last_seq = ?, seen = ? WHERE account = ? AND device = ?",
                      {last_seq, now, caller.account, caller.device}});
    // Dropped so that the device's row is not updated a second time; the session's renewal still
    // goes along.
    visit.seen.reset();
  }
  auto notes = visit.notes();
  writes.insert(writes.end(), notes.begin(), notes.end());
  // The writes and the commit go together; the reply waits for the commit.
  transaction.commit_after(std::move(writes));
  // A refusal keeps its own members, such as `expected`, and gains the three below, so the client
  // learns how far it got.
  SyncResult result = stop ? *stop : SyncResult{};
  result.body["stored"] = fresh.size();
  result.body["last_seq"] = last_seq;
  result.body["head"] = head_of(position, chain);
  return {visit.entry, std::move(result)};
}

// Gives the envelopes after `since`, oldest first, without taking the account's lock. The size
// limit works on running sums: with a budget of 1000 and sizes 600, 300 and 400, the sums are 600,
// 900 and 1300, so two rows are sent. Positions have no holes, so `since` + 1 is the first row,
// and naming it lets one larger than the budget through.
SessionChecked SyncStore::pull(const std::string& token_hash, std::int64_t since, const std::string& chain,
                               std::int64_t limit) {
  auto now = now_ms();
  auto db = pool_.lease();
  // Holds two placeholders, so the token's hash and the time are bound wherever this text stands
  // in a statement.
  std::string account = session_account;
  // One snapshot for all, read in one round trip: the session's row with the head and the row the
  // device saw last, the devices' last seqs, and the rows after it up to the head. A session that
  // is not live names no account, and nothing of one is read.
  // At most about a mebibyte of data however large the rows: the running sum of their sizes picks
  // them before any data is read, the first row always.
  auto answers = db->read_together(
      {{std::string(session_columns) + ", a.enabled, a.head_position, a.head_chain, c.chain" + session_joins +
            " LEFT JOIN sync_accounts a ON a.account = s.account"
            " LEFT JOIN sync_envelopes c ON c.account = s.account AND c.position = ?" + session_where,
        {since, token_hash, now}},
       {"SELECT device, last_seq FROM sync_devices WHERE account = " + account, {token_hash, now}},
       {"SELECT e.position, e.chain, e.device, e.seq, e.stamp, e.v, e.data FROM sync_envelopes e JOIN "
        "(SELECT x.account, x.position, sum(x.size) OVER (ORDER BY x.position) AS running FROM sync_envelopes x "
        "JOIN sync_accounts a ON a.account = x.account WHERE x.account = " + account +
            " AND x.position > ? AND x.position <= a.head_position ORDER BY x.position LIMIT ?) w "
            "ON e.account = w.account AND e.position = w.position WHERE w.running <= ? OR w.position = ? "
            "ORDER BY e.position",
        {token_hash, now, since, limit, static_cast<std::int64_t>(pull_data_bytes), since + 1}}});
  // `visit_of` reads columns 0 to 6; the four added for this query follow as 7 to 10.
  auto visit = visit_of(answers[0], token_hash, now);
  if (auto notes = visit.notes(); !notes.empty()) db->run_all(notes);
  // Must come before `answers[0][0]` is read: without a live session that answer has no row.
  if (!visit.entry.caller || visit.entry.removed) return {visit.entry, {}};
  auto refuse = [&](SyncResult refusal) { return SessionChecked{visit.entry, std::move(refusal)}; };
  const auto& heads = answers[0][0];
  // Column 7 is NULL when the account has no row in `sync_accounts`.
  if (heads.is_null(7) || heads.integer(7) == 0) return refuse(refused("not_enabled"));
  std::int64_t head = heads.integer(8);
  json head_json = head_of(head, heads.text(9));
  // The row the device saw last must still be there with the same chain, or the database went back.
  if (since > 0 && (heads.is_null(10) || heads.text(10) != chain)) return refuse(refused("reset", {{"head", head_json}}));
  // Lists every device of the account with the last seq stored from it, removed ones included.
  json devices_last = json::object();
  for (const auto& device : answers[1]) devices_last[device.text(0)] = device.integer(1);
  json envelopes = json::array();
  // The position of the last envelope sent. With `since` 40, head 45 and three rows it ends at 43,
  // so `more` is true and the client goes on from 43. With no rows it stays at `since`, and `more`
  // is false when that is the head.
  std::int64_t until = since;
  for (const auto& row : answers[2]) {
    until = row.integer(0);
    envelopes.push_back({{"position", until},          {"chain", row.text(1)}, {"device", row.text(2)},
                         {"seq", row.integer(3)},      {"stamp", row.text(4)}, {"v", row.integer(5)},
                         {"data", row.text(6)}});
  }
  return {visit.entry, {"", {{"envelopes", std::move(envelopes)}, {"head", head_json}, {"more", until < head},
                             {"devices_last", std::move(devices_last)}}}};
}

// Marks a device as removed and ends its sessions. The row stays, because `visit_of`, `enable` and
// `enroll` refuse by it should the device sign in again. Removing twice succeeds and keeps the
// first time of removal.
SyncResult SyncStore::remove_device(const SyncCaller& caller, const std::string& device) {
  auto now = now_ms();
  auto db = pool_.lease();
  SqlTransaction transaction(*db, writer_rows(*db, caller));
  auto account = account_of(transaction.first_answers()[0]);
  if (auto refusal = refuse_writer(account, device_of(transaction.first_answers()[1]))) return *refusal;
  // A device never seen is kept as removed too: it may never enroll.
  db->run("INSERT INTO sync_devices (account, device, label, series, added, seen, removed) VALUES (?, ?, '', NULL, ?, 0, ?) "
          "ON CONFLICT (account, device) DO UPDATE SET removed = coalesce(sync_devices.removed, excluded.removed)",
          {caller.account, device, now, now});
  // In the same transaction as the mark, so the device is not left marked with its sessions still
  // standing.
  db->run("DELETE FROM sessions WHERE account = ? AND device = ?", {caller.account, device});
  transaction.commit();
  return {};
}

// Tells a client which chunks are held, so that it can resume an upload with the missing ones. An
// unknown blob is no refusal: the list is empty and `complete` false.
SyncResult SyncStore::blob_have(const SyncCaller& caller, const std::string& blob) {
  auto db = pool_.lease();
  json chunks = json::array();
  for (const auto& row : db->run("SELECT idx FROM sync_chunks WHERE account = ? AND blob = ? ORDER BY idx",
                                 {caller.account, blob}))
    chunks.push_back(row.integer(0));
  auto blobs = db->run("SELECT chunk_count, complete FROM sync_blobs WHERE account = ? AND blob = ?", {caller.account, blob});
  // `chunk_count` is set only by `blob_done`, so `count` stays null until then.
  bool complete = !blobs.empty() && blobs[0].integer(1) != 0;
  return {"", {{"chunks", std::move(chunks)}, {"complete", complete},
               {"count", complete ? json(blobs[0].integer(0)) : json(nullptr)}}};
}

// Declares a blob finished, after which `put_chunk` adds nothing to it. Repeating the call with
// the same count succeeds; another count is refused.
SyncResult SyncStore::blob_done(const SyncCaller& caller, const std::string& blob, std::int64_t count) {
  auto db = pool_.lease();
  SqlTransaction transaction(*db, writer_rows(*db, caller));
  auto account = account_of(transaction.first_answers()[0]);
  if (auto refusal = refuse_writer(account, device_of(transaction.first_answers()[1]))) return *refusal;
  auto blobs = db->run("SELECT chunk_count, complete FROM sync_blobs WHERE account = ? AND blob = ?", {caller.account, blob});
  // The blob's row is made with its first chunk, so none means that nothing was uploaded under
  // this name.
  if (blobs.empty()) return refused("not_found");
  if (blobs[0].integer(1) != 0) {
    if (blobs[0].integer(0) != count) return refused("bad_request");
    return {"", {{"complete", true}}};
  }
  // The key allows each index once, so with indexes from 0 up, a maximum below `count` and exactly
  // `count` rows prove that none is missing. For `count` 3, chunks 0 and 2 give "not_found" with
  // `have` 2, and chunks 0, 1 and 3 give "bad_request".
  auto held = db->run("SELECT count(*), coalesce(max(idx), -1) FROM sync_chunks WHERE account = ? AND blob = ?",
                      {caller.account, blob});
  // Chunks 0..count-1, each once, and none past them.
  if (held.at(0).integer(1) >= count) return refused("bad_request");
  if (held.at(0).integer(0) != count) return refused("not_found", {{"have", held.at(0).integer(0)}});
  db->run("UPDATE sync_blobs SET chunk_count = ?, complete = 1 WHERE account = ? AND blob = ?", {count, caller.account, blob});
  transaction.commit();
  return {"", {{"complete", true}}};
}

// Records a complete blob as the account's snapshot at one position of the chain, and frees the
// blob it replaces. The envelopes themselves are kept.
SyncResult SyncStore::snapshot(const SyncCaller& caller, const std::string& blob, std::int64_t position,
                               const std::string& chain, std::int64_t size, std::int64_t chunks) {
  auto db = pool_.lease();
  SqlTransaction transaction(*db, writer_rows(*db, caller));
  auto account = account_of(transaction.first_answers()[0]);
  if (auto refusal = refuse_writer(account, device_of(transaction.first_answers()[1]))) return *refusal;
  auto blobs = db->run("SELECT chunk_count FROM sync_blobs WHERE account = ? AND blob = ? AND complete = 1",
                       {caller.account, blob});
  // An unfinished blob and a wrong number of chunks get the same answer as an unknown one.
  if (blobs.empty() || blobs[0].integer(0) != chunks) return refused("not_found");
  if (position > account.head_position) return refused("bad_request");
  // Position 0 is before the first envelope and goes with an empty chain; any other position must
  // name an envelope stored with exactly this chain.
  if (position == 0 ? !chain.empty()
                    : db->run("SELECT 1 FROM sync_envelopes WHERE account = ? AND position = ? AND chain = ?",
                              {caller.account, position, chain}).empty())
    return refused("bad_request");
  auto previous = db->run("SELECT snapshot_blob FROM sync_accounts WHERE account = ?", {caller.account});
  // Recording the same blob again must not delete it, hence the comparison.
  if (!previous.at(0).is_null(0) && previous[0].text(0) != blob) {
    // The previous snapshot's blob is no longer needed: its bytes leave the quota.
    std::string old = previous[0].text(0);
    // The sum has to be taken before the rows are deleted; coalesce turns the NULL of an empty sum
    // into 0.
    auto freed = db->run("SELECT coalesce(sum(size), 0) FROM sync_chunks WHERE account = ? AND blob = ?", {caller.account, old});
    db->run("DELETE FROM sync_chunks WHERE account = ? AND blob = ?", {caller.account, old});
    db->run("DELETE FROM sync_blobs WHERE account = ? AND blob = ?", {caller.account, old});
    db->run("UPDATE sync_accounts SET used = used - ? WHERE account = ?", {freed.at(0).integer(0), caller.account});
  }
  db->run("UPDATE sync_accounts SET snapshot_blob = ?, snapshot_position = ?, snapshot_chain = ?, snapshot_size = ?, "
          "snapshot_chunks = ?, updated = ? WHERE account = ?",
          {blob, position, chain, size, chunks, now_ms(), caller.account});
  transaction.commit();
  return {};
}

// Stores one chunk and charges its size. Sending the same bytes again succeeds at no cost, and
// because that test comes first, it does so even for a completed blob; other bytes under a held
// index are refused.
SyncResult SyncStore::put_chunk(const SyncCaller& caller, const std::string& blob, std::int64_t index,
                                const std::string& bytes) {
  auto db = pool_.lease();
  SqlTransaction transaction(*db, writer_rows(*db, caller));
  auto account = account_of(transaction.first_answers()[0]);
  if (auto refusal = refuse_writer(account, device_of(transaction.first_answers()[1]))) return *refusal;
  auto kept = db->run("SELECT bytes FROM sync_chunks WHERE account = ? AND blob = ? AND idx = ?", {caller.account, blob, index});
  if (!kept.empty()) return kept[0].text(0) == bytes ? SyncResult{} : refused("seq_taken");
  // No row means that this is the blob's first chunk; its row is then created together with the
  // chunk.
  auto blobs = db->run("SELECT complete FROM sync_blobs WHERE account = ? AND blob = ?", {caller.account, blob});
  if (!blobs.empty() && blobs[0].integer(0) != 0) return refused("bad_request");  // complete: no more chunks
  auto size = static_cast<std::int64_t>(bytes.size());
  if (account.used + size > quota_) return over_quota(account);
  // Blob row, chunk and charge go in one commit, so `used` cannot drift from the chunks held.
  transaction.commit_after(
      {{"INSERT INTO sync_blobs (account, blob) VALUES (?, ?) ON CONFLICT (account, blob) DO NOTHING", {caller.account, blob}},
       {"INSERT INTO sync_chunks (account, blob, idx, bytes, size) VALUES (?, ?, ?, ?, ?)",
        {caller.account, blob, index, SqlBytes{bytes}, size}},
       {"UPDATE sync_accounts SET used = used + ?, updated = ? WHERE account = ?", {size, now_ms(), caller.account}}});
  return {};
}

std::optional<std::string> SyncStore::chunk(const SyncCaller& caller, const std::string& blob, std::int64_t index) {
  // A budget of 0 is enough because `chunks` always gives its first entry, whatever the size. One
  // name is asked for, so `front` has something to return: the bytes, or nullopt when there is no
  // such chunk.
  return chunks(caller, {{blob, index}}, 0).front();
}

// The answer follows the order of `wanted` and may be shorter; the caller must ask again for the
// rest. A nullopt inside it means the chunk does not exist, while a missing tail means the budget
// ran out.
std::vector<std::optional<std::string>> SyncStore::chunks(const SyncCaller& caller, const std::vector<ChunkName>& wanted,
                                                          std::size_t budget) {
  auto db = pool_.lease();
  std::vector<std::optional<std::string>> found;
  std::size_t total = 0;
  for (const auto& [blob, index] : wanted) {
    // One query per chunk, so those past the budget are not loaded, apart from the one that goes
    // over it.
    auto rows = db->run("SELECT bytes FROM sync_chunks WHERE account = ? AND blob = ? AND idx = ?", {caller.account, blob, index});
    const std::string* bytes = rows.empty() ? nullptr : &rows[0].text(0);
    std::size_t size = bytes ? bytes->size() : 0;
    // With a budget of 2 MiB and three chunks of 1 MiB, the first two fill it exactly and the
    // third ends the loop. Stopping, rather than skipping to a smaller chunk, keeps the entries
    // lined up with `wanted`.
    if (!found.empty() && total + size > budget) break;
    total += size;
    // `bytes` points into `rows`, which ends with this turn of the loop, so the content is copied.
    found.push_back(bytes ? std::optional(*bytes) : std::nullopt);
  }
  return found;
}

}  // namespace tovra::server
