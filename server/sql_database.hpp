#pragma once
// Database connections for the sessions and the sync data, SQLite or PostgreSQL behind one
// small interface, so each store is written once. Statements use `?` for every value (bound,
// never spliced); the same tables exist in both, with `BYTES` as the type of raw bytes.
#include <condition_variable>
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

struct SqlStatement {
  std::string sql;
  std::vector<SqlValue> values;
};

class SqlDatabase {
 public:
  virtual ~SqlDatabase() = default;
  // Runs one statement with its values bound; throws when it fails.
  virtual SqlRows run(const std::string& sql, const std::vector<SqlValue>& values = {}) = 0;
  // Runs the statements in order and gives each one's rows; throws at the first that fails, and
  // those after it are not run. PostgreSQL gets them all at once: one round trip, not one each.
  virtual std::vector<SqlRows> run_all(const std::vector<SqlStatement>& statements);
  // Runs reading statements in one snapshot of the database (one round trip on PostgreSQL) and
  // gives each one's rows: what they read is what some moment's commits left, all of it.
  std::vector<SqlRows> read_together(const std::vector<SqlStatement>& statements);
  // Runs statements without values, such as the tables' creation.
  virtual void script(const std::string& sql) = 0;
  // Starts a transaction that writes, then runs `first` in it and gives their answers. SQLite takes
  // its write lock at once, so two never deadlock; PostgreSQL gets the begin and `first` at once.
  virtual std::vector<SqlRows> begin_write(const std::vector<SqlStatement>& first) = 0;
  virtual bool is_postgres() const = 0;
};

// Commits on `commit()`; rolls back when left any other way.
class SqlTransaction {
 public:
  // Begins and runs `first` in the transaction; their answers are in `first_answers()`.
  explicit SqlTransaction(SqlDatabase& db, const std::vector<SqlStatement>& first = {});
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  void commit();
  // Runs `statements` and the commit together (one round trip on PostgreSQL).
  void commit_after(std::vector<SqlStatement> statements);
  const std::vector<SqlRows>& first_answers() const { return first_answers_; }

 private:
  void roll_back();

  SqlDatabase& db_;
  std::vector<SqlRows> first_answers_;
  bool done_ = false;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite file path.
std::unique_ptr<SqlDatabase> open_sql_database(const std::string& database);

// A few connections to one database, each lent to one caller at a time, so several requests'
// database work runs at once. Connections to one SQLite file take turns to write (one writer at a
// time, as the file allows) while the others go on reading.
class SqlPool {
 public:
  class Lease {
   public:
    Lease(SqlPool& pool, std::unique_ptr<SqlDatabase> db) : pool_(pool), db_(std::move(db)) {}
    ~Lease() { pool_.give_back(std::move(db_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqlDatabase& operator*() const { return *db_; }
    SqlDatabase* operator->() const { return db_.get(); }

   private:
    SqlPool& pool_;
    std::unique_ptr<SqlDatabase> db_;
  };

  // Opens its connections at once; throws when one can't be opened. PostgreSQL gets several, as
  // most of a request's time is waiting for its answers; a SQLite file one, its single writer (a
  // server alone on SQLite has little to win, and each connection holds files open).
  explicit SqlPool(const std::string& database);
  // A connection for the caller alone until the lease ends; waits while all are lent.
  Lease lease();
  int size() const { return size_; }

 private:
  void give_back(std::unique_ptr<SqlDatabase> db);

  int size_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<SqlDatabase>> free_;
};

}  // namespace tovra::server
