#pragma once
// The accounts in one SQLite file, for a server that runs alone; its limits are counted in memory.
#include <mutex>

#include "account_store.hpp"
#include "memory_counters.hpp"

struct sqlite3;

namespace tovra::server {

class SqliteAccountStore : public AccountStore {
 public:
  // Creates the file, its folder and the table when missing. Throws when the file can't be used.
  explicit SqliteAccountStore(const std::string& path);
  ~SqliteAccountStore() override;
  SqliteAccountStore(const SqliteAccountStore&) = delete;
  SqliteAccountStore& operator=(const SqliteAccountStore&) = delete;

  AddResult add(const std::string& name, const std::string& phone, const std::string& password_hash,
                const std::string& device_id) override;
  std::vector<Account> find(const std::vector<std::string>& phones) override;
  void record_login(std::int64_t id, const std::string& device_id) override;
  void replace_hash(std::int64_t id, const std::string& password_hash) override;
  std::vector<std::string> hash_costs() override;
  PhoneMigration normalise_phones(const PhoneNormaliser& normal) override;
  AttemptCounters& counters() override { return counters_; }

 private:
  void give_public_ids();

  sqlite3* db_ = nullptr;
  std::mutex mutex_;  // one connection, one statement at a time
  MemoryCounters counters_;
};

}  // namespace tovra::server
