#pragma once
// SqlDatabase on PostgreSQL (libpq), shared by every server instance.
#include <libpq-fe.h>

#include "sql_database.hpp"

namespace tovra::server {

class PostgresDatabase : public SqlDatabase {
 public:
  // `conninfo` is a libpq connection URI. Throws when it can't connect.
  explicit PostgresDatabase(const std::string& conninfo);
  ~PostgresDatabase() override;
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  SqlRows run(const std::string& sql, const std::vector<SqlValue>& values = {}) override;
  void script(const std::string& sql) override;
  void begin_write() override { run("BEGIN"); }
  bool is_postgres() const override { return true; }

 private:
  SqlRows run_once(const std::string& sql, const std::vector<SqlValue>& values);

  PGconn* connection_ = nullptr;
};

}  // namespace tovra::server
