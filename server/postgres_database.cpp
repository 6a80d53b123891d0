#include "postgres_database.hpp"

#include <memory>
#include <stdexcept>

namespace tovra::server {
namespace {

// Type numbers of PostgreSQL's catalogue for the values bound.
constexpr Oid int8_oid = 20;
constexpr Oid text_oid = 25;
constexpr Oid bytea_oid = 17;

// `?` placeholders as PostgreSQL's numbered `$1`, `$2`...; the statements hold no `?` otherwise.
std::string numbered(const std::string& sql) {
  std::string out;
  int next = 0;
  for (char c : sql) {
    if (c == '?')
      out += "$" + std::to_string(++next);
    else
      out += c;
  }
  return out;
}

std::string with_bytes_type(std::string sql) {
  for (auto at = sql.find("BYTES"); at != std::string::npos; at = sql.find("BYTES", at)) sql.replace(at, 5, "BYTEA");
  return sql;
}

struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

class LostConnection : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& conninfo) {
  connection_ = PQconnectdb(conninfo.c_str());
  if (PQstatus(connection_) != CONNECTION_OK) {
    std::string reason = PQerrorMessage(connection_);
    PQfinish(connection_);
    throw std::runtime_error("cannot connect to PostgreSQL: " + reason);
  }
}

PostgresDatabase::~PostgresDatabase() { PQfinish(connection_); }

void PostgresDatabase::script(const std::string& sql) {
  // Instances starting together would trip over each other creating the same tables.
  std::string locked = "SELECT pg_advisory_lock(7260914);" + with_bytes_type(sql) + ";SELECT pg_advisory_unlock(7260914);";
  Result result(PQexec(connection_, locked.c_str()));
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && PQresultStatus(result.get()) != PGRES_TUPLES_OK)
    throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(connection_));
}

SqlRows PostgresDatabase::run(const std::string& sql, const std::vector<SqlValue>& values) {
  // A lost connection is tried again once, unless a transaction was open: its earlier statements are gone.
  bool idle = PQtransactionStatus(connection_) == PQTRANS_IDLE;
  if (PQstatus(connection_) != CONNECTION_OK) {
    if (!idle && sql != "BEGIN") throw std::runtime_error("PostgreSQL: the connection was lost");
    PQreset(connection_);
  }
  try {
    return run_once(sql, values);
  } catch (const LostConnection&) {
    if (!idle) throw;
    PQreset(connection_);
    return run_once(sql, values);
  }
}

SqlRows PostgresDatabase::run_once(const std::string& sql, const std::vector<SqlValue>& values) {
  std::vector<Oid> types;
  std::vector<const char*> pointers;
  std::vector<int> lengths, formats;
  std::vector<std::string> numbers;
  numbers.reserve(values.size());
  for (const auto& value : values) {
    if (std::holds_alternative<std::nullptr_t>(value)) {
      types.push_back(0);
      pointers.push_back(nullptr);
      lengths.push_back(0);
      formats.push_back(0);
    } else if (auto* number = std::get_if<std::int64_t>(&value)) {
      numbers.push_back(std::to_string(*number));
      types.push_back(int8_oid);
      pointers.push_back(numbers.back().c_str());
      lengths.push_back(0);
      formats.push_back(0);
    } else if (auto* text = std::get_if<std::string>(&value)) {
      // libpq reads a text value up to its first NUL: a key would be cut short and match another.
      if (text->find('\0') != std::string::npos) throw std::runtime_error("PostgreSQL: a value holds a NUL character");
      types.push_back(text_oid);
      pointers.push_back(text->c_str());
      lengths.push_back(0);
      formats.push_back(0);
    } else {
      const auto& bytes = std::get<SqlBytes>(value).bytes;
      types.push_back(bytea_oid);
      pointers.push_back(bytes.data());
      lengths.push_back(static_cast<int>(bytes.size()));
      formats.push_back(1);
    }
  }
  std::string statement = numbered(sql);
  Result result(PQexecParams(connection_, statement.c_str(), static_cast<int>(values.size()), types.data(),
                             pointers.data(), lengths.data(), formats.data(), 0));
  auto status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    std::string reason = std::string("PostgreSQL: ") + PQerrorMessage(connection_);
    if (PQstatus(connection_) != CONNECTION_OK) throw LostConnection(reason);
    throw std::runtime_error(reason);
  }
  SqlRows rows;
  int fields = PQnfields(result.get());
  for (int row = 0; row < PQntuples(result.get()); ++row) {
    std::vector<std::optional<std::string>> columns;
    for (int c = 0; c < fields; ++c) {
      if (PQgetisnull(result.get(), row, c)) {
        columns.emplace_back();
        continue;
      }
      const char* value = PQgetvalue(result.get(), row, c);
      if (PQftype(result.get(), c) == bytea_oid) {
        std::size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
        if (!bytes) throw std::runtime_error("PostgreSQL: out of memory reading bytes");
        columns.emplace_back(std::string(reinterpret_cast<const char*>(bytes), size));
        PQfreemem(bytes);
      } else {
        columns.emplace_back(std::string(value, static_cast<std::size_t>(PQgetlength(result.get(), row, c))));
      }
    }
    rows.emplace_back(std::move(columns));
  }
  return rows;
}

}  // namespace tovra::server
