#pragma once
// SqlDatabase on one SQLite file (the one the accounts are kept in), for a server that runs alone.
#include "sql_database.hpp"

struct sqlite3;

namespace tovra::server {

class SqliteDatabase : public SqlDatabase {
 public:
  // Throws when the file can't be opened.
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  SqlRows run(const std::string& sql, const std::vector<SqlValue>& values = {}) override;
  void script(const std::string& sql) override;
  void begin_write() override { run("BEGIN IMMEDIATE"); }
  bool is_postgres() const override { return false; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace tovra::server
