#include "sqlite_database.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace tovra::server {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Kinds of statement kept prepared per connection at most (see PostgresDatabase).
constexpr std::size_t most_kept = 1024;

std::string with_bytes_type(std::string sql) {
  for (auto at = sql.find("BYTES"); at != std::string::npos; at = sql.find("BYTES", at)) sql.replace(at, 5, "BLOB");
  return sql;
}

}  // namespace

sqlite3* open_private_sqlite(const std::string& path) {
  std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  // Password hashes, session hashes and sync data are for this server's eyes only: the file and its
  // journals get no group or world access.
  mode_t old_mask = umask(077);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  umask(old_mask);
  if (rc != SQLITE_OK) {
    std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path + ": " + reason);
  }
  sqlite3_busy_timeout(db, 5000);
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string reason = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error("setting up the database: " + reason);
  }
  return db;
}

SqliteDatabase::SqliteDatabase(const std::string& path, std::shared_ptr<std::mutex> writer)
    : db_(open_private_sqlite(path)), writer_(std::move(writer)) {}

SqliteDatabase::~SqliteDatabase() {
  for (auto& [sql, statement] : prepared_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void SqliteDatabase::script(const std::string& sql) {
  if (sqlite3_exec(db_, with_bytes_type(sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    fail(db_, "setting up the database");
}

std::vector<SqlRows> SqliteDatabase::begin_write(const std::vector<SqlStatement>& first) {
  std::unique_lock writing(*writer_);
  run("BEGIN IMMEDIATE");
  writing_ = std::move(writing);
  return run_all(first);
}

SqlRows SqliteDatabase::run(const std::string& sql, const std::vector<SqlValue>& values) {
  // Whichever way the transaction ended (a commit, a rollback, a failure), the next writer may go.
  struct ReleaseWhenDone {
    SqliteDatabase& self;
    ~ReleaseWhenDone() {
      if (self.writing_.owns_lock() && sqlite3_get_autocommit(self.db_)) self.writing_.unlock();
    }
  } release{*this};
  // Statements with values are prepared once and kept, as on PostgreSQL; the others (BEGIN, COMMIT
  // and the like) cost little to prepare each time.
  bool keep = !values.empty();
  sqlite3_stmt* raw = nullptr;
  if (auto found = keep ? prepared_.find(sql) : prepared_.end(); found != prepared_.end()) raw = found->second;
  if (!raw) {
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), keep ? SQLITE_PREPARE_PERSISTENT : 0, &raw,
                           nullptr) != SQLITE_OK)
      fail(db_, "preparing a statement");
    if (keep && prepared_.size() < most_kept) prepared_.emplace(sql, raw);
    else keep = false;
  }
  // A kept statement is reset when done, which also ends what it read; any other is finalized.
  struct DoneWith {
    sqlite3_stmt* statement;
    bool kept;
    ~DoneWith() {
      if (!kept) {
        sqlite3_finalize(statement);
        return;
      }
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  } done{raw, keep};
  for (std::size_t i = 0; i < values.size(); ++i) {
    int index = static_cast<int>(i + 1);
    int rc = std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(raw, index);
          else if constexpr (std::is_same_v<T, std::int64_t>) return sqlite3_bind_int64(raw, index, value);
          else if constexpr (std::is_same_v<T, std::string>)
            return sqlite3_bind_text64(raw, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          else
            return sqlite3_bind_blob64(raw, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT);
        },
        values[i]);
    if (rc != SQLITE_OK) fail(db_, "binding a value");
  }
  SqlRows rows;
  for (;;) {
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db_, "running a statement");
    std::vector<std::optional<std::string>> columns;
    int count = sqlite3_column_count(raw);
    for (int c = 0; c < count; ++c) {
      if (sqlite3_column_type(raw, c) == SQLITE_NULL) {
        columns.emplace_back();
        continue;
      }
      // Asked for as a blob, a value comes as its bytes; asked for as text, an integer comes as digits.
      const void* data = sqlite3_column_type(raw, c) == SQLITE_BLOB ? sqlite3_column_blob(raw, c)
                                                                    : static_cast<const void*>(sqlite3_column_text(raw, c));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(raw, c));
      columns.emplace_back(size == 0 ? std::string() : std::string(static_cast<const char*>(data), size));
    }
    rows.emplace_back(std::move(columns));
  }
  return rows;
}

}  // namespace tovra::server
