#include "postgres_database.hpp"

#include <memory>
#include <stdexcept>
#include <string_view>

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

// The values of one statement as libpq takes them; lives as long as the statement is being sent.
struct BoundValues {
  std::vector<Oid> types;
  std::vector<const char*> pointers;
  std::vector<int> lengths, formats;
  std::vector<std::string> numbers;

  explicit BoundValues(const std::vector<SqlValue>& values) {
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
  }
};

// Statements whose text and value types are the same share one prepared statement.
std::string prepared_key(const std::string& sql, const BoundValues& values) {
  std::string key = sql;
  key += '\0';
  for (Oid type : values.types) {
    key += std::to_string(type);
    key += ',';
  }
  return key;
}

// Kinds of statement kept prepared per connection at most: the stores' statements with their
// many-row inserts of each size stay far below it, and it bounds what a connection holds.
constexpr std::size_t most_prepared = 1024;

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

bool PostgresDatabase::ready_for(const std::string& sql) {
  // A lost connection is tried again once, but never inside a transaction: its earlier statements
  // went with the connection, and a COMMIT on a fresh one would report success for nothing.
  bool retry = !in_transaction_;
  if (sql == "COMMIT" || sql == "ROLLBACK") in_transaction_ = false;
  if (sql.rfind("BEGIN", 0) == 0) in_transaction_ = true;
  if (PQstatus(connection_) != CONNECTION_OK) {
    if (!retry) throw std::runtime_error("PostgreSQL: the connection was lost in a transaction");
    reconnect();
  }
  return retry;
}

SqlRows PostgresDatabase::run(const std::string& sql, const std::vector<SqlValue>& values) {
  bool retry = ready_for(sql);
  SqlRows rows;
  try {
    rows = run_once(sql, values);
  } catch (const LostConnection&) {
    if (!retry) throw;
    reconnect();
    rows = run_once(sql, values);
  }
  return rows;
}

std::vector<SqlRows> PostgresDatabase::begin_write(const std::vector<SqlStatement>& first) {
  if (first.empty()) {
    run("BEGIN");
    return {};
  }
  std::vector<SqlStatement> statements{{"BEGIN", {}}};
  statements.insert(statements.end(), first.begin(), first.end());
  auto answers = run_all(statements);
  answers.erase(answers.begin());
  return answers;
}

void PostgresDatabase::forget_prepared_when_gone(PGresult* result) {
  // 26000: no prepared statement of that name. Something ended them (a DISCARD, a pooler between):
  // they are prepared again at their next use instead of failing on this connection for good.
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  if (state && std::string_view(state) == "26000") prepared_.clear();
}

void PostgresDatabase::reconnect() {
  PQreset(connection_);
  prepared_.clear();
}

std::string PostgresDatabase::prepared_name(const std::string& key, std::size_t values, bool& prepare) {
  prepare = false;
  if (values == 0) return {};  // BEGIN, COMMIT and the like: nothing to plan
  auto found = prepared_.find(key);
  if (found != prepared_.end()) return found->second;
  if (prepared_.size() >= most_prepared) return {};
  // Known from here on, so that a batch naming it twice prepares it once.
  std::string name = "tovra_";
  name += std::to_string(names_given_++);
  prepared_.emplace(key, name);
  prepare = true;
  return name;
}

SqlRows PostgresDatabase::run_once(const std::string& sql, const std::vector<SqlValue>& values) {
  BoundValues bound(values);
  std::string key = prepared_key(sql, bound);
  bool prepare = false;
  std::string name = prepared_name(key, values.size(), prepare);
  auto params = static_cast<int>(values.size());
  if (name.empty()) {
    Result result(PQexecParams(connection_, numbered(sql).c_str(), params, bound.types.data(), bound.pointers.data(),
                               bound.lengths.data(), bound.formats.data(), 0));
    return rows_of(connection_, result.get());
  }
  if (prepare) {
    Result prepared(PQprepare(connection_, name.c_str(), numbered(sql).c_str(), params, bound.types.data()));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) prepared_.erase(key);
    rows_of(connection_, prepared.get());
  }
  Result result(PQexecPrepared(connection_, name.c_str(), params, bound.pointers.data(), bound.lengths.data(),
                               bound.formats.data(), 0));
  forget_prepared_when_gone(result.get());
  return rows_of(connection_, result.get());
}

std::vector<SqlRows> PostgresDatabase::run_all(const std::vector<SqlStatement>& statements) {
  std::vector<BoundValues> bound;  // first, as it may refuse a value before anything is sent
  for (const auto& statement : statements) bound.emplace_back(statement.values);
  for (const auto& statement : statements) ready_for(statement.sql);
  // libpq's pipeline: every statement is sent, then the answers are read in order. After one that
  // fails the server skips the rest up to the sync point. A statement not yet prepared on this
  // connection is prepared just before it, in the same pipeline.
  if (PQenterPipelineMode(connection_) != 1) throw std::runtime_error("PostgreSQL: cannot send statements together");
  struct Sent {
    std::string prepared_key;  // a preparation's: its answer is no statement's rows
  };
  std::vector<Sent> sent;
  std::string failure;
  bool all_sent = true;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const auto& values = bound[i];
    auto params = static_cast<int>(values.types.size());
    std::string key = prepared_key(statements[i].sql, values);
    bool prepare = false;
    std::string name = prepared_name(key, values.types.size(), prepare);
    if (prepare) {
      std::string text = numbered(statements[i].sql);
      if (PQsendPrepare(connection_, name.c_str(), text.c_str(), params, values.types.data()) != 1) {
        prepared_.erase(key);
        all_sent = false;
        break;
      }
      sent.push_back({key});
    }
    std::string text = name.empty() ? numbered(statements[i].sql) : std::string();
    int queued = name.empty() ? PQsendQueryParams(connection_, text.c_str(), params, values.types.data(),
                                                  values.pointers.data(), values.lengths.data(), values.formats.data(), 0)
                              : PQsendQueryPrepared(connection_, name.c_str(), params, values.pointers.data(),
                                                    values.lengths.data(), values.formats.data(), 0);
    if (queued != 1) {
      all_sent = false;
      break;
    }
    sent.push_back({});
  }
  bool synced = PQpipelineSync(connection_) == 1;
  if (!all_sent || !synced) failure = std::string("PostgreSQL: ") + PQerrorMessage(connection_);
  // Every answer is read, up to the sync point, so that the connection is ready for the next caller.
  std::vector<SqlRows> answers;
  for (const auto& item : sent) {
    for (Result result(PQgetResult(connection_)); result; result.reset(PQgetResult(connection_))) {
      if (!item.prepared_key.empty()) {
        // A preparation that failed or was skipped is made again by the statement's next use.
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) prepared_.erase(item.prepared_key);
        if (failure.empty() && PQresultStatus(result.get()) != PGRES_PIPELINE_ABORTED) {
          try {
            rows_of(connection_, result.get());
          } catch (const std::exception& error) {
            failure = error.what();
          }
        }
        continue;
      }
      forget_prepared_when_gone(result.get());
      if (!failure.empty()) continue;
      try {
        answers.push_back(rows_of(connection_, result.get()));
      } catch (const std::exception& error) {
        failure = error.what();
      }
    }
  }
  if (synced) Result sync_point(PQgetResult(connection_));
  if (PQexitPipelineMode(connection_) != 1 || PQstatus(connection_) != CONNECTION_OK) {
    // Left in a state no later caller could use: the next statement outside a transaction reconnects.
    reconnect();
    if (failure.empty()) failure = "PostgreSQL: the connection was lost";
  }
  if (!failure.empty()) throw std::runtime_error(failure);
  return answers;
}

SqlRows PostgresDatabase::rows_of(PGconn* connection, PGresult* result) {
  auto status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    std::string reason = std::string("PostgreSQL: ") +
                         (status == PGRES_PIPELINE_ABORTED ? "skipped after a failed statement" : PQerrorMessage(connection));
    if (PQstatus(connection) != CONNECTION_OK) throw LostConnection(reason);
    throw std::runtime_error(reason);
  }
  SqlRows rows;
  int fields = PQnfields(result);
  for (int row = 0; row < PQntuples(result); ++row) {
    std::vector<std::optional<std::string>> columns;
    for (int c = 0; c < fields; ++c) {
      if (PQgetisnull(result, row, c)) {
        columns.emplace_back();
        continue;
      }
      const char* value = PQgetvalue(result, row, c);
      if (PQftype(result, c) == bytea_oid) {
        std::size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
        if (!bytes) throw std::runtime_error("PostgreSQL: out of memory reading bytes");
        columns.emplace_back(std::string(reinterpret_cast<const char*>(bytes), size));
        PQfreemem(bytes);
      } else {
        columns.emplace_back(std::string(value, static_cast<std::size_t>(PQgetlength(result, row, c))));
      }
    }
    rows.emplace_back(std::move(columns));
  }
  return rows;
}

}  // namespace tovra::server
