/*
 * Keeps the accounts in one SQLite table over a single connection, with a mutex held by each
 * public operation that touches it. Opening creates the table, then adds and fills the public id
 * column where it is missing, so the other methods can count on it. Every operation prepares a
 * short-lived statement, binds its values in order and steps it. Uniqueness of phone numbers is
 * left to the table's constraint, which adding an account reports as a result and the phone
 * migration avoids running into.
 */
#include "sqlite_account_store.hpp"

#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "sqlite_database.hpp"

namespace tovra::server {
namespace {

// An existing table is left as it is, so a column added here would not reach older files. The
// public id is added by give_public_ids for new and old tables alike.
const char* const schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  phone TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  registered_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  registered_device TEXT NOT NULL,
  last_login_at TEXT,
  last_login_device TEXT
);
)sql";

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  // SQLite's message describes the connection's latest call, so this must run before any other
  // call on it.
  throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement with its values bound in order; finalised on every path out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, const std::vector<std::string>& values) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "preparing a statement");
    // SQLite counts parameters from 1, so values[0] goes to the first "?". SQLITE_TRANSIENT makes
    // SQLite copy the text, as the callers' lists are temporaries that are gone before the
    // statement is stepped.
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (sqlite3_bind_text(stmt_, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                            SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db, "binding a value");
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Goes after the text values: with one of those bound, the integer's index is 2.
  void bind_int(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "binding a value");
  }
  // SQLITE_ROW, SQLITE_DONE or SQLITE_CONSTRAINT for a unique value already taken; anything else throws.
  int step() {
    int rc = sqlite3_step(stmt_);
    // Other broken constraints, such as NOT NULL, give the same primary code, so the extended code
    // is needed to single out a taken value.
    bool taken = rc == SQLITE_CONSTRAINT && sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && !taken) fail(db_, "running a statement");
    return taken ? SQLITE_CONSTRAINT : rc;
  }
  std::string text(int column) const {
    // The text is fetched before its length because fetching may convert the value, and the length
    // must be that of the converted form. A null gives an empty string.
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void execute(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, "setting up the database");
}

}  // namespace

SqliteAccountStore::SqliteAccountStore(const std::string& path) : db_(open_private_sqlite(path)) {
  // The destructor does not run when the constructor throws, so the connection is closed here.
  try {
    execute(db_, schema);
    give_public_ids();
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

void SqliteAccountStore::give_public_ids() {
  std::lock_guard lock(mutex_);
  // Accounts made before the column existed get theirs now, each its own random one.
  if (sqlite3_exec(db_, "SELECT public_id FROM accounts LIMIT 0;", nullptr, nullptr, nullptr) != SQLITE_OK)
    execute(db_, "ALTER TABLE accounts ADD COLUMN public_id TEXT;");
  // The ids are gathered and the reading statement is finalised before any row is changed. Each
  // update commits by itself, so a start that is cut short leaves nulls for the next one to fill.
  std::vector<std::int64_t> missing;
  {
    Statement select(db_, "SELECT id FROM accounts WHERE public_id IS NULL", {});
    while (select.step() == SQLITE_ROW) missing.push_back(select.integer(0));
  }
  for (auto id : missing) {
    Statement update(db_, "UPDATE accounts SET public_id = ? WHERE id = ?", {new_public_id()});
    update.bind_int(2, id);
    update.step();
  }
}

SqliteAccountStore::~SqliteAccountStore() { sqlite3_close(db_); }

AddResult SqliteAccountStore::add(const std::string& name, const std::string& phone, const std::string& password_hash,
                                  const std::string& device_id) {
  std::lock_guard lock(mutex_);
  try {
    Statement insert(db_,
                     "INSERT INTO accounts (name, phone, password_hash, registered_device, public_id) "
                     "VALUES (?, ?, ?, ?, ?)",
                     {name, phone, password_hash, device_id, new_public_id()});
    // There is no lookup beforehand: the insert itself finds out whether the number is taken,
    // which leaves no gap between a check and the write.
    return insert.step() == SQLITE_CONSTRAINT ? AddResult::phone_taken : AddResult::added;
  } catch (const std::exception&) {
    // A full disk, a read-only file, a lost journal: the account is not there, and nothing else broke.
    return AddResult::not_stored;
  }
}

std::vector<Account> SqliteAccountStore::find(const std::vector<std::string>& phones) {
  std::lock_guard lock(mutex_);
  std::vector<Account> found;
  // Accounts come in the order of the numbers asked for, and unknown numbers are left out, so
  // positions in the two lists need not match. A number listed twice gives its account twice.
  for (const auto& phone : phones) {
    Statement select(db_,
                     "SELECT id, public_id, name, phone, password_hash, registered_device, "
                     "coalesce(last_login_device, '') FROM accounts WHERE phone = ?",
                     {phone});
    if (select.step() == SQLITE_ROW)
      found.push_back({select.integer(0), select.text(1), select.text(2), select.text(3), select.text(4),
                       select.text(5), select.text(6)});
  }
  return found;
}

void SqliteAccountStore::record_login(std::int64_t id, const std::string& device_id) {
  std::lock_guard lock(mutex_);
  Statement update(db_,
                   "UPDATE accounts SET last_login_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), last_login_device = ? "
                   "WHERE id = ?",
                   {device_id});
  update.bind_int(2, id);
  // An id that no account has changes no row and raises no error.
  update.step();
}

void SqliteAccountStore::replace_hash(std::int64_t id, const std::string& password_hash) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET password_hash = ? WHERE id = ?", {password_hash});
  update.bind_int(2, id);
  update.step();
}

std::vector<std::string> SqliteAccountStore::hash_costs() {
  // In the example below ",p=" starts at character 27, so the first 31 characters, up to and
  // including the "$" after "p=1", are the group's key. min() then picks one real hash to stand
  // for each group.
  std::lock_guard lock(mutex_);
  // The settings part of "$argon2id$v=19$m=65536,t=2,p=1$salt$hash", one row per setting.
  Statement select(db_,
                   "SELECT min(password_hash) FROM accounts GROUP BY substr(password_hash, 1, "
                   "instr(password_hash, ',p=') + 4)",
                   {});
  std::vector<std::string> found;
  while (select.step() == SQLITE_ROW) found.push_back(select.text(0));
  return found;
}

PhoneMigration SqliteAccountStore::normalise_phones(const PhoneNormaliser& normal) {
  std::lock_guard lock(mutex_);
  // Takes the write lock before the first read, so no other connection can change a number between
  // the read and the updates.
  execute(db_, "BEGIN IMMEDIATE;");
  try {
    std::map<std::int64_t, std::string> stored;
    {
      Statement all(db_, "SELECT id, phone FROM accounts ORDER BY id", {});
      while (all.step() == SQLITE_ROW) stored.emplace(all.integer(0), all.text(1));
    }
    std::map<std::string, std::int64_t> holder;  // who holds each number, as stored
    for (const auto& [id, phone] : stored) holder.emplace(phone, id);
    PhoneMigration report;
    for (const auto& [id, phone] : stored) {
      auto wanted = normal(phone);
      if (!wanted) {
        report.unreadable.push_back("account " + std::to_string(id));
        continue;
      }
      if (*wanted == phone) continue;
      // If accounts 1 and 3 hold "555 01" and "555-01" and both normalise to "55501", account 1
      // moves and account 3 is reported as its duplicate. Had account 2 held "55501" already, both
      // would be reported and left unchanged.
      auto taken = holder.find(*wanted);
      if (taken != holder.end()) {
        report.duplicates.push_back("account " + std::to_string(id) + " is the number of account " +
                                    std::to_string(taken->second) + " (" + *wanted + ")");
        continue;
      }
      Statement update(db_, "UPDATE accounts SET phone = ? WHERE id = ?", {*wanted});
      update.bind_int(2, id);
      update.step();
      // Keeps the map equal to the table inside this transaction, so a number given up here is
      // free for a later account and the new one counts as taken.
      holder.erase(phone);
      holder.emplace(*wanted, id);
      ++report.moved;
    }
    execute(db_, "COMMIT;");
    return report;
  } catch (...) {
    // Called directly so that a failing rollback throws nothing and the first error is the one
    // passed on. No number has moved once it succeeds.
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace tovra::server
