#include "account_store.hpp"

#include "postgres_account_store.hpp"
#include "sqlite_account_store.hpp"

namespace tovra::server {

std::unique_ptr<AccountStore> open_account_store(const std::string& database) {
  if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresAccountStore>(database);
  return std::make_unique<SqliteAccountStore>(database);
}

}  // namespace tovra::server
