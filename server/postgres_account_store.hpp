#pragma once
// The accounts and the limits' counters in a PostgreSQL database, so that several server
// instances behind one load balancer share both.
#include <libpq-fe.h>

#include <mutex>

#include "account_store.hpp"

namespace tovra::server {

class PostgresAccountStore : public AccountStore, private AttemptCounters {
 public:
  // `conninfo` is a libpq connection URI ("postgresql://user@host:port/database").
  explicit PostgresAccountStore(const std::string& conninfo);
  ~PostgresAccountStore() override;
  PostgresAccountStore(const PostgresAccountStore&) = delete;
  PostgresAccountStore& operator=(const PostgresAccountStore&) = delete;

  AddResult add(const std::string& name, const std::string& phone, const std::string& password_hash,
                const std::string& device_id) override;
  std::vector<Account> find(const std::vector<std::string>& phones) override;
  void record_login(std::int64_t id, const std::string& device_id) override;
  void replace_hash(std::int64_t id, const std::string& password_hash) override;
  std::vector<std::string> hash_costs() override;
  PhoneMigration normalise_phones(const PhoneNormaliser& normal) override;
  AttemptCounters& counters() override { return *this; }

 private:
  long count(const std::string& key, std::chrono::seconds window) override;
  void give_back(const std::string& key) override;
  void forget(const std::string& key) override;

  struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
  };
  using Result = std::unique_ptr<PGresult, ResultFree>;
  // Runs one statement with its values bound; throws unless it succeeded. Reconnects once when
  // the connection was lost.
  Result run(const char* sql, const std::vector<std::string>& values);
  Result run_once(const char* sql, const std::vector<std::string>& values);

  PGconn* connection_ = nullptr;
  std::mutex mutex_;  // one connection, one statement at a time
  unsigned takes_ = 0;
};

}  // namespace tovra::server
