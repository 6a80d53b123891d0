#pragma once
// The accounts, kept in one SQLite file. Every statement binds its values; no text from a
// request is ever spliced into SQL.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace tovra::server {

struct Account {
  std::int64_t id;
  std::string name;
  std::string phone;
  std::string password_hash;
};

enum class AddResult { added, phone_taken };

class AccountStore {
 public:
  // Creates the file, its folder and the table when missing. Throws when the file can't be used.
  explicit AccountStore(const std::string& path);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  AddResult add(const std::string& name, const std::string& phone, const std::string& password_hash,
                const std::string& device_id);
  std::optional<Account> find(const std::string& phone);
  void record_login(std::int64_t id, const std::string& device_id);
  void replace_hash(std::int64_t id, const std::string& password_hash);

 private:
  sqlite3* db_ = nullptr;
  std::mutex mutex_;  // one connection, one statement at a time
};

}  // namespace tovra::server
