#pragma once
// Where accounts are kept: one SQLite file (the default), or a PostgreSQL database that several
// server instances share. Every statement binds its values; no text from a request is ever
// spliced into SQL.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attempt_counters.hpp"

namespace tovra::server {

struct Account {
  std::int64_t id;  // the store's own row number; never shown
  // What the login answer names the account by: random, so it tells nothing of how many there are.
  std::string public_id;
  std::string name;
  std::string phone;
  std::string password_hash;
  // The devices it was registered from and last logged in from: a login from one of them is its owner's.
  std::string registered_device;
  std::string last_login_device;
};

// not_stored: the store could not write (a full disk, a lost database); nothing was added.
enum class AddResult { added, phone_taken, not_stored };

// What moving the stored phones to their normal form found.
struct PhoneMigration {
  int moved = 0;
  std::vector<std::string> duplicates;  // one line per account left as it was because its number is taken
  std::vector<std::string> unreadable;  // one line per account whose phone names no mobile number
};

using PhoneNormaliser = std::function<std::optional<std::string>(const std::string& stored)>;

class AccountStore {
 public:
  virtual ~AccountStore() = default;

  virtual AddResult add(const std::string& name, const std::string& phone, const std::string& password_hash,
                        const std::string& device_id) = 0;
  // The accounts stored under any of these phones, in the order given.
  virtual std::vector<Account> find(const std::vector<std::string>& phones) = 0;
  // Throws when the store cannot write; callers decide whether that matters.
  virtual void record_login(std::int64_t id, const std::string& device_id) = 0;
  virtual void replace_hash(std::int64_t id, const std::string& password_hash) = 0;
  // One stored hash of each cost in use, for the stand-in check to match the costliest.
  virtual std::vector<std::string> hash_costs() = 0;
  // Moves every stored phone to `normal` of it, unless another account already holds that number.
  virtual PhoneMigration normalise_phones(const PhoneNormaliser& normal) = 0;
  // The counters of the login and registration limits, shared by every server on this store.
  virtual AttemptCounters& counters() = 0;
};

// A fresh random public id: 32 hexadecimal digits.
std::string new_public_id();

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite file path.
// Creates what is missing; throws when the database can't be used.
std::unique_ptr<AccountStore> open_account_store(const std::string& database);

}  // namespace tovra::server
