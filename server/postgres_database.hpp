#pragma once
// SqlDatabase on PostgreSQL (libpq), shared by every server instance.
#include <libpq-fe.h>

#include <cstddef>
#include <string>
#include <unordered_map>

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
  std::vector<SqlRows> run_all(const std::vector<SqlStatement>& statements) override;
  void script(const std::string& sql) override;
  std::vector<SqlRows> begin_write(const std::vector<SqlStatement>& first) override;
  bool is_postgres() const override { return true; }

 private:
  SqlRows run_once(const std::string& sql, const std::vector<SqlValue>& values);
  // Before a statement: whether a lost connection may be opened again (never inside a transaction).
  bool ready_for(const std::string& sql);
  static SqlRows rows_of(PGconn* connection, PGresult* result);
  // Opens the connection again; the statements it had prepared went with the old one.
  void reconnect();
  void forget_prepared_when_gone(PGresult* result);
  // The name the statement is prepared under on this connection, or empty to send it unprepared
  // (no values, or too many kinds of statement already). `prepare` tells whether it must be
  // prepared first.
  std::string prepared_name(const std::string& key, std::size_t values, bool& prepare);

  PGconn* connection_ = nullptr;
  bool in_transaction_ = false;
  // Statement text and value types to the name it is prepared under on this connection.
  std::unordered_map<std::string, std::string> prepared_;
  std::size_t names_given_ = 0;
};

}  // namespace tovra::server
