/*
 * Makes the random ids that accounts are shown by, and picks the AccountStore implementation from
 * how the database text begins.
 */
#include "account_store.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

#include "postgres_account_store.hpp"
#include "sqlite_account_store.hpp"

namespace tovra::server {

std::string new_public_id() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  std::array<unsigned char, 16> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  // 16 bytes give 32 digits, plus one for the NUL that sodium_bin2hex writes.
  std::array<char, 2 * 16 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  return hex.data();
}

std::unique_ptr<AccountStore> open_account_store(const std::string& database) {
  // rfind from 0 can match only at the start.
  if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresAccountStore>(database);
  return std::make_unique<SqliteAccountStore>(database);
}

}  // namespace tovra::server
