// What the server keeps on disk: Argon2id hashes only, in a file that outlives the process.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "server_process.hpp"

namespace tovra::testing {
namespace {

std::string stored_hash(const std::string& database, const std::string& phone) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts WHERE phone = ?", -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, phone.c_str(), -1, SQLITE_TRANSIENT);
  std::string hash;
  if (sqlite3_step(stmt) == SQLITE_ROW) hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return hash;
}

// Every file the database consists of, journals included, as one text.
std::string database_bytes(const std::string& database) {
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(database).parent_path())) {
    std::ifstream in(entry.path(), std::ios::binary);
    all += std::string(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}

TEST(Storage, ThePasswordIsKeptOnlyAsAnArgon2idHashAndNeverLogged) {
  TestServer server;
  const std::string password = "Unique-Password-4711";
  ASSERT_EQ(server.account(registration("01711000030", password)).at("ok"), true);
  ASSERT_EQ(server.account(login("01711000030", password)).at("ok"), true);
  ASSERT_EQ(server.account(login("01711000030", password + "x")).at("ok"), false);

  std::string hash = stored_hash(server.database, "01711000030");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  ASSERT_GE(sodium_init(), 0);
  EXPECT_EQ(crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()), 0);
  EXPECT_EQ(database_bytes(server.database).find(password), std::string::npos);
  EXPECT_EQ(server.process->output().find(password), std::string::npos);
  EXPECT_NE(server.process->output().find("logged in"), std::string::npos);

  struct stat info {};
  ASSERT_EQ(stat(server.database.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(Storage, AccountsOutliveARestart) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000031", "kept", "Salma")).at("ok"), true);
  EXPECT_EQ(server.process->stop(), 0);

  server.restart();
  EXPECT_EQ(server.account(login("01711000031", "kept")).at("user").at("name"), "Salma");
  EXPECT_EQ(server.account(registration("01711000031", "again")).at("ok"), false);
}

TEST(Storage, ALoginMovesAnOldHashToTheCurrentCost) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000032", "pw")).at("ok"), true);
  std::string cheap = stored_hash(server.database, "01711000032");
  ASSERT_NE(cheap.find("$m=8,t=1,"), std::string::npos) << cheap;

  server.restart({"--argon2-ops", "2", "--argon2-mem-kib", "64"});
  ASSERT_EQ(server.account(login("01711000032", "pw")).at("ok"), true);
  std::string current = stored_hash(server.database, "01711000032");
  EXPECT_NE(current.find("$m=64,t=2,"), std::string::npos) << current;
  EXPECT_EQ(server.account(login("01711000032", "pw")).at("ok"), true);
}

}  // namespace
}  // namespace tovra::testing
