#pragma once
// SqlDatabase on one SQLite file (the one the accounts are kept in), for a server that runs alone.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "sql_database.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tovra::server {

// Opens (making it and its folder when missing) the server's SQLite file for this process's eyes
// only, in WAL mode with full syncs and a busy timeout. Throws when it can't.
sqlite3* open_private_sqlite(const std::string& path);

class SqliteDatabase : public SqlDatabase {
 public:
  // Throws when the file can't be opened. Connections sharing `writer` write one at a time: each
  // holds it from its write transaction's start to its end, so none waits on the file's lock.
  explicit SqliteDatabase(const std::string& path, std::shared_ptr<std::mutex> writer = std::make_shared<std::mutex>());
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  SqlRows run(const std::string& sql, const std::vector<SqlValue>& values = {}) override;
  void script(const std::string& sql) override;
  std::vector<SqlRows> begin_write(const std::vector<SqlStatement>& first) override;
  bool is_postgres() const override { return false; }

 private:
  sqlite3* db_ = nullptr;
  // Statements run with values, prepared once and kept for this connection's next uses.
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
  std::shared_ptr<std::mutex> writer_;
  std::unique_lock<std::mutex> writing_;  // held while a write transaction is open
};

}  // namespace tovra::server
