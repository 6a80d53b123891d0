/*
 * Holds what both database kinds share: reading columns, running statements as a batch,
 * transactions that end on every path, and a pool of connections. A caller leases a connection,
 * opens a transaction on it and commits; leaving early rolls back, and the lease's end returns the
 * connection and wakes a waiter. The transaction must therefore end before its lease does.
 */
#include "sql_database.hpp"

#include <charconv>
#include <stdexcept>

#include "postgres_database.hpp"
#include "sqlite_database.hpp"

namespace tovra::server {

const std::string& SqlRow::text(std::size_t column) const {
  static const std::string empty;
  // A null column reads as empty text, so is_null is the way to tell the two apart; a column past
  // the last throws.
  const auto& value = columns_.at(column);
  return value ? *value : empty;
}

std::int64_t SqlRow::integer(std::size_t column) const {
  const std::string& value = text(column);
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole text must be a number: "12" gives 12, while "12a" and empty text, and so a null
  // column, throw.
  if (error != std::errc() || end != value.data() + value.size()) throw std::runtime_error("a stored number is not one");
  return number;
}

std::vector<SqlRows> SqlDatabase::run_all(const std::vector<SqlStatement>& statements) {
  std::vector<SqlRows> answers;
  for (const auto& statement : statements) answers.push_back(run(statement.sql, statement.values));
  return answers;
}

std::vector<SqlRows> SqlDatabase::read_together(const std::vector<SqlStatement>& statements) {
  // A SQLite transaction reads one snapshot throughout; PostgreSQL's must be asked for it.
  std::vector<SqlStatement> all{{is_postgres() ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN", {}}};
  all.insert(all.end(), statements.begin(), statements.end());
  all.push_back({"COMMIT", {}});
  std::vector<SqlRows> answers;
  try {
    answers = run_all(all);
  } catch (...) {
    try {
      run("ROLLBACK");  // the connection goes back to the pool with no transaction left open
    } catch (...) {
      // None was open, or a lost connection has ended it.
    }
    throw;
  }
  // BEGIN and COMMIT have answers too: two statements give four, and the middle two are returned.
  answers.pop_back();
  answers.erase(answers.begin());
  return answers;
}

SqlTransaction::SqlTransaction(SqlDatabase& db, const std::vector<SqlStatement>& first) : db_(db) {
  // A constructor that throws gets no destructor call, so the rollback has to happen here.
  try {
    first_answers_ = db_.begin_write(first);
  } catch (...) {
    roll_back();  // the connection goes back to the pool with no transaction left open
    throw;
  }
}

SqlTransaction::~SqlTransaction() {
  if (!done_) roll_back();
}

void SqlTransaction::roll_back() {
  try {
    db_.run("ROLLBACK");
  } catch (...) {
    // A lost connection has rolled it back already.
  }
}

void SqlTransaction::commit() {
  db_.run("COMMIT");
  // Set only once COMMIT has returned; if it throws, the destructor still rolls back.
  done_ = true;
}

void SqlTransaction::commit_after(std::vector<SqlStatement> statements) {
  // As the last of the batch, COMMIT is not reached when an earlier statement fails.
  statements.push_back({"COMMIT", {}});
  db_.run_all(statements);
  done_ = true;
}

namespace {

bool names_postgres(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

}  // namespace

std::unique_ptr<SqlDatabase> open_sql_database(const std::string& database) {
  if (names_postgres(database)) return std::make_unique<PostgresDatabase>(database);
  return std::make_unique<SqliteDatabase>(database);
}

SqlPool::SqlPool(const std::string& database) : size_(names_postgres(database) ? 8 : 1) {
  auto writer = std::make_shared<std::mutex>();
  for (int i = 0; i < size_; ++i) {
    if (names_postgres(database))
      free_.push_back(std::make_unique<PostgresDatabase>(database));
    else
      free_.push_back(std::make_unique<SqliteDatabase>(database, writer));
  }
}

SqlPool::Lease SqlPool::lease() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !free_.empty(); });
  // The connection returned last is lent first. The wait ends with the mutex held, so the list
  // can't be empty here.
  auto db = std::move(free_.back());
  free_.pop_back();
  return Lease(*this, std::move(db));
}

void SqlPool::give_back(std::unique_ptr<SqlDatabase> db) {
  {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(db));
  }
  // Notified after the mutex is released, so the woken caller need not wait for it again.
  returned_.notify_one();
}

}  // namespace tovra::server
