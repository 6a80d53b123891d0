#include "account_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace tovra::server {
namespace {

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
  throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement with its values bound in order; finalised on every path out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, const std::vector<std::string>& values) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "preparing a statement");
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (sqlite3_bind_text(stmt_, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                            SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db, "binding a value");
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind_int(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "binding a value");
  }
  // SQLITE_ROW, SQLITE_DONE or SQLITE_CONSTRAINT for a unique value already taken; anything else throws.
  int step() {
    int rc = sqlite3_step(stmt_);
    bool taken = rc == SQLITE_CONSTRAINT && sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && !taken) fail(db_, "running a statement");
    return rc;
  }
  std::string text(int column) const {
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

AccountStore::AccountStore(const std::string& path) {
  std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  // Password hashes are for this server's eyes only: the file and its journals get no group or world access.
  mode_t old_mask = umask(077);
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  umask(old_mask);
  if (rc != SQLITE_OK) {
    std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + path + ": " + reason);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    execute(db_, "PRAGMA journal_mode=WAL;");
    execute(db_, "PRAGMA synchronous=FULL;");
    execute(db_, schema);
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

AddResult AccountStore::add(const std::string& name, const std::string& phone, const std::string& password_hash,
                            const std::string& device_id) {
  std::lock_guard lock(mutex_);
  Statement insert(db_, "INSERT INTO accounts (name, phone, password_hash, registered_device) VALUES (?, ?, ?, ?)",
                   {name, phone, password_hash, device_id});
  return insert.step() == SQLITE_CONSTRAINT ? AddResult::phone_taken : AddResult::added;
}

std::optional<Account> AccountStore::find(const std::string& phone) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT id, name, phone, password_hash FROM accounts WHERE phone = ?", {phone});
  if (select.step() != SQLITE_ROW) return std::nullopt;
  return Account{select.integer(0), select.text(1), select.text(2), select.text(3)};
}

void AccountStore::record_login(std::int64_t id, const std::string& device_id) {
  std::lock_guard lock(mutex_);
  Statement update(db_,
                   "UPDATE accounts SET last_login_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), last_login_device = ? "
                   "WHERE id = ?",
                   {device_id});
  update.bind_int(2, id);
  update.step();
}

void AccountStore::replace_hash(std::int64_t id, const std::string& password_hash) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE accounts SET password_hash = ? WHERE id = ?", {password_hash});
  update.bind_int(2, id);
  update.step();
}

}  // namespace tovra::server
