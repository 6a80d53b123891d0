/*
 * Keeps accounts and attempt counts in PostgreSQL over a single connection. The constructor
 * connects, creates or extends the tables and gives older accounts a public id. Statements go
 * through run, which passes values as parameters, turns failures into StoreError and reconnects
 * once when the connection was lost. The public methods lock mutex_ first, as two threads must not
 * use one libpq connection at the same time; run and run_once do not lock.
 */
#include "postgres_account_store.hpp"

#include <map>
#include <stdexcept>

namespace tovra::server {
namespace {

// Sent whole at every start, so each statement has to do nothing when its table or column already
// exists.
const char* const schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  phone TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  registered_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  registered_device TEXT NOT NULL,
  last_login_at TIMESTAMPTZ,
  last_login_device TEXT
);
ALTER TABLE accounts ADD COLUMN IF NOT EXISTS public_id TEXT;
CREATE TABLE IF NOT EXISTS attempts (
  key TEXT PRIMARY KEY,
  window_ends TIMESTAMPTZ NOT NULL,
  count INTEGER NOT NULL
);
)sql";

// Held while one instance sets up the tables and moves phones, so instances starting together
// don't trip over each other.
const char* const setup_lock = "7260913";

class StoreError : public std::runtime_error {
 public:
  StoreError(const std::string& what, std::string state) : std::runtime_error(what), sqlstate(std::move(state)) {}
  std::string sqlstate;
};

}  // namespace

PostgresAccountStore::PostgresAccountStore(const std::string& conninfo) {
  connection_ = PQconnectdb(conninfo.c_str());
  if (PQstatus(connection_) != CONNECTION_OK) {
    // The destructor does not run when a constructor throws, so the connection is closed here. The
    // message is copied first, because PQfinish frees it.
    std::string reason = PQerrorMessage(connection_);
    PQfinish(connection_);
    throw std::runtime_error("cannot connect to PostgreSQL: " + reason);
  }
  // The lock belongs to the database session, not to a transaction, so the error path must release
  // it by hand as well. Otherwise other instances could wait here until this connection closed.
  run("SELECT pg_advisory_lock($1)", {setup_lock});
  try {
    run(schema, {});
    // Accounts made before the column existed get theirs now, each its own random one.
    auto missing = run("SELECT id FROM accounts WHERE public_id IS NULL", {});
    for (int row = 0; row < PQntuples(missing.get()); ++row)
      run("UPDATE accounts SET public_id = $1 WHERE id = $2", {new_public_id(), PQgetvalue(missing.get(), row, 0)});
  } catch (...) {
    run("SELECT pg_advisory_unlock($1)", {setup_lock});
    throw;
  }
  run("SELECT pg_advisory_unlock($1)", {setup_lock});
}

PostgresAccountStore::~PostgresAccountStore() { PQfinish(connection_); }

PostgresAccountStore::Result PostgresAccountStore::run_once(const char* sql, const std::vector<std::string>& values) {
  std::vector<const char*> pointers;
  std::vector<int> lengths;
  for (const auto& value : values) {
    // libpq reads a text value up to its first NUL: a key or a name would be cut short and match another.
    if (value.find('\0') != std::string::npos) throw StoreError("PostgreSQL: a value holds a NUL character", "22021");
    pointers.push_back(value.c_str());
    lengths.push_back(static_cast<int>(value.size()));
  }
  // PQexecParams takes a single statement, while schema holds several, so a call without values
  // goes to PQexec. With values, the null formats mark every parameter as text and the server
  // infers the types.
  Result result(values.empty() ? PQexec(connection_, sql)
                               : PQexecParams(connection_, sql, static_cast<int>(values.size()), nullptr, pointers.data(),
                                              lengths.data(), nullptr, 0));
  auto status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(connection_), state ? state : "");
  }
  return result;
}

// A failure on a live connection, such as an SQL error, is passed on at once. Only a lost
// connection gets the second try, and a failure there reaches the caller.
PostgresAccountStore::Result PostgresAccountStore::run(const char* sql, const std::vector<std::string>& values) {
  if (PQstatus(connection_) != CONNECTION_OK) PQreset(connection_);
  try {
    return run_once(sql, values);
  } catch (const StoreError&) {
    if (PQstatus(connection_) == CONNECTION_OK) throw;
    PQreset(connection_);  // the server restarted or the network dropped: one fresh try
    return run_once(sql, values);
  }
}

AddResult PostgresAccountStore::add(const std::string& name, const std::string& phone, const std::string& password_hash,
                                    const std::string& device_id) {
  std::lock_guard lock(mutex_);
  try {
    auto result = run(
        "INSERT INTO accounts (name, phone, password_hash, registered_device, public_id) VALUES ($1, $2, $3, $4, $5) "
        "ON CONFLICT (phone) DO NOTHING RETURNING id",
        {name, phone, password_hash, device_id, new_public_id()});
    // A taken phone is no error: ON CONFLICT DO NOTHING inserts nothing and RETURNING then gives
    // no row, so the row count tells the two results apart.
    return PQntuples(result.get()) == 1 ? AddResult::added : AddResult::phone_taken;
  } catch (const std::exception&) {
    return AddResult::not_stored;
  }
}

// Accounts come back in the order of phones with unknown numbers skipped, so positions in the two
// lists need not match.
std::vector<Account> PostgresAccountStore::find(const std::vector<std::string>& phones) {
  std::lock_guard lock(mutex_);
  std::vector<Account> found;
  for (const auto& phone : phones) {
    auto result = run(
        "SELECT id, public_id, name, phone, password_hash, registered_device, coalesce(last_login_device, '') "
        "FROM accounts WHERE phone = $1",
        {phone});
    if (PQntuples(result.get()) != 1) continue;
    auto text = [&](int column) {
      return std::string(PQgetvalue(result.get(), 0, column), static_cast<std::size_t>(PQgetlength(result.get(), 0, column)));
    };
    found.push_back({std::stoll(text(0)), text(1), text(2), text(3), text(4), text(5), text(6)});
  }
  return found;
}

void PostgresAccountStore::record_login(std::int64_t id, const std::string& device_id) {
  std::lock_guard lock(mutex_);
  run("UPDATE accounts SET last_login_at = now(), last_login_device = $1 WHERE id = $2", {device_id, std::to_string(id)});
}

void PostgresAccountStore::replace_hash(std::int64_t id, const std::string& password_hash) {
  std::lock_guard lock(mutex_);
  run("UPDATE accounts SET password_hash = $1 WHERE id = $2", {password_hash, std::to_string(id)});
}

// split_part counts from 1 and the text starts with $, so part 1 is empty, part 2 is argon2id,
// part 3 is v=19 and part 4 is m=65536,t=2,p=1. min merely picks one whole hash from each group.
std::vector<std::string> PostgresAccountStore::hash_costs() {
  std::lock_guard lock(mutex_);
  // The settings part of "$argon2id$v=19$m=65536,t=2,p=1$salt$hash", one row per setting.
  auto result = run("SELECT min(password_hash) FROM accounts GROUP BY split_part(password_hash, '$', 4)", {});
  std::vector<std::string> found;
  for (int row = 0; row < PQntuples(result.get()); ++row) found.emplace_back(PQgetvalue(result.get(), row, 0));
  return found;
}

// Accounts are handled by ascending id. If 3 and 5 hold one number in two unnormalised forms, 3 is
// moved and 5 is reported as a duplicate; if 5 already holds the normal form, 3 is reported and
// stays unchanged. Each UPDATE commits by itself, so an exception leaves earlier moves in place.
PhoneMigration PostgresAccountStore::normalise_phones(const PhoneNormaliser& normal) {
  std::lock_guard lock(mutex_);
  run("SELECT pg_advisory_lock($1)", {setup_lock});
  PhoneMigration report;
  try {
    auto all = run("SELECT id, phone FROM accounts ORDER BY id", {});
    std::map<std::string, std::string> holder;  // number as stored -> account id
    std::vector<std::pair<std::string, std::string>> stored;
    for (int row = 0; row < PQntuples(all.get()); ++row) {
      stored.emplace_back(PQgetvalue(all.get(), row, 0), PQgetvalue(all.get(), row, 1));
      holder.emplace(stored.back().second, stored.back().first);
    }
    for (const auto& [id, phone] : stored) {
      auto wanted = normal(phone);
      if (!wanted) {
        report.unreadable.push_back("account " + id);
        continue;
      }
      if (*wanted == phone) continue;
      auto taken = holder.find(*wanted);
      if (taken != holder.end()) {
        report.duplicates.push_back("account " + id + " is the number of account " + taken->second + " (" + *wanted + ")");
        continue;
      }
      run("UPDATE accounts SET phone = $1 WHERE id = $2", {*wanted, id});
      // Keeps holder in step with the table, so later accounts are compared with the numbers as
      // they now stand.
      holder.erase(phone);
      holder.emplace(*wanted, id);
      ++report.moved;
    }
  } catch (...) {
    run("SELECT pg_advisory_unlock($1)", {setup_lock});
    throw;
  }
  run("SELECT pg_advisory_unlock($1)", {setup_lock});
  return report;
}

long PostgresAccountStore::count(const std::string& key, std::chrono::seconds window) {
  std::lock_guard lock(mutex_);
  // Old windows would otherwise pile up; one instance's every thousandth attempt clears them.
  if (++takes_ % 1000 == 0) run("DELETE FROM attempts WHERE window_ends <= now()", {});
  // A single statement, so servers sharing the table cannot lose each other's attempts between a
  // read and a write. A count of 3 becomes 4 in an open window, whose end stays; in an ended one
  // it becomes 1 with a new end. The database's clock decides.
  auto result = run(
      "INSERT INTO attempts (key, window_ends, count) VALUES ($1, now() + make_interval(secs => $2::integer), 1) "
      "ON CONFLICT (key) DO UPDATE SET "
      "count = CASE WHEN attempts.window_ends <= now() THEN 1 ELSE attempts.count + 1 END, "
      "window_ends = CASE WHEN attempts.window_ends <= now() THEN EXCLUDED.window_ends ELSE attempts.window_ends END "
      "RETURNING count",
      {key, std::to_string(window.count())});
  return std::stol(PQgetvalue(result.get(), 0, 0));
}

void PostgresAccountStore::give_back(const std::string& key) {
  std::lock_guard lock(mutex_);
  // The condition keeps the count from going below zero; a missing key matches no row and changes
  // nothing.
  run("UPDATE attempts SET count = count - 1 WHERE key = $1 AND count > 0", {key});
}

void PostgresAccountStore::forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  run("DELETE FROM attempts WHERE key = $1", {key});
}

}  // namespace tovra::server
