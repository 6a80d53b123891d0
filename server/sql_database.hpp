#pragma once
// One database connection for the sessions and the sync data, SQLite or PostgreSQL behind one
// small interface, so each store is written once. Statements use `?` for every value (bound,
// never spliced); the same tables exist in both, with `BYTES` as the type of raw bytes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovra::server {

struct SqlBytes {
  std::string bytes;
};
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string, SqlBytes>;

// One row of an answer: every column as its bytes (raw bytes for BYTES, decimal text for integers).
class SqlRow {
 public:
  explicit SqlRow(std::vector<std::optional<std::string>> columns) : columns_(std::move(columns)) {}
  bool is_null(std::size_t column) const { return !columns_.at(column).has_value(); }
  const std::string& text(std::size_t column) const;
  std::int64_t integer(std::size_t column) const;

 private:
  std::vector<std::optional<std::string>> columns_;
};
using SqlRows = std::vector<SqlRow>;

class SqlDatabase {
 public:
  virtual ~SqlDatabase() = default;
  // Runs one statement with its values bound; throws when it fails.
  virtual SqlRows run(const std::string& sql, const std::vector<SqlValue>& values = {}) = 0;
  // Runs statements without values, such as the tables' creation.
  virtual void script(const std::string& sql) = 0;
  // Starts a transaction that writes: SQLite takes its write lock at once, so two never deadlock.
  virtual void begin_write() = 0;
  virtual bool is_postgres() const = 0;

  // One connection: a caller holds this for a whole transaction.
  std::mutex mutex;
};

// Commits on `commit()`; rolls back when left any other way.
class SqlTransaction {
 public:
  explicit SqlTransaction(SqlDatabase& db) : db_(db) { db_.begin_write(); }
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  void commit();

 private:
  SqlDatabase& db_;
  bool done_ = false;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite file path.
std::unique_ptr<SqlDatabase> open_sql_database(const std::string& database);

}  // namespace tovra::server
