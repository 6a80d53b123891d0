// What the server keeps on disk: Argon2id hashes only, in a file that outlives the process.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "messages.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

// Reads beside a running server, hence the read-only open. An unknown phone gives an empty string,
// not an error.
std::string stored_hash(const std::string& database, const std::string& phone) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts WHERE phone = ?", -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, phone.c_str(), -1, SQLITE_TRANSIENT);
  std::string hash;
  // The text belongs to the statement, so it is copied into `hash` before the statement is
  // finalized.
  if (sqlite3_step(stmt) == SQLITE_ROW) hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return hash;
}

// Every file the database consists of, journals included, as one text.
std::string database_bytes(const std::string& database) {
  std::string all;
  // Covers only the database's own directory; for a `TestServer` the captured output lies one
  // level higher and is searched separately.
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
  // The wrong password contains the right one, so a server that logged failed attempts would be
  // caught by the same search.
  ASSERT_EQ(server.account(login("01711000030", password + "x")).at("ok"), false);

  std::string hash = stored_hash(server.database, "01711000030");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  ASSERT_GE(sodium_init(), 0);
  // The stored string carries its own salt and cost, so the check needs nothing from the server.
  EXPECT_EQ(crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()), 0);
  EXPECT_EQ(database_bytes(server.database).find(password), std::string::npos);
  EXPECT_EQ(server.process->output().find(password), std::string::npos);
  // Shows that the log searched above does cover the logins and was not simply empty.
  EXPECT_NE(server.process->output().find("logged in"), std::string::npos);

  struct stat info {};
  ASSERT_EQ(stat(server.database.c_str(), &info), 0);
  // 077 picks the bits of group and others: mode 0600 leaves 0, while 0644 would leave 044.
  EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(Storage, AccountsOutliveARestart) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000031", "kept-password", "Salma")).at("ok"), true);
  // 0 means the server handled SIGTERM and ended by itself; dying of the signal would give 128 +
  // 15 = 143.
  EXPECT_EQ(server.process->stop(), 0);

  server.restart();
  EXPECT_EQ(server.account(login("01711000031", "kept-password")).at("user").at("name"), "Salma");
  EXPECT_EQ(server.account(registration("01711000031", "again-password")).at("ok"), false);
}

TEST(Storage, ALoginMovesAnOldHashToTheCurrentCost) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000032", "pass-word")).at("ok"), true);
  std::string cheap = stored_hash(server.database, "01711000032");
  // The cost comes from the options `TestServer` passes, 8 KiB and one pass.
  ASSERT_NE(cheap.find("$m=8,t=1,"), std::string::npos) << cheap;

  server.restart({"--argon2-ops", "2", "--argon2-mem-kib", "64"});
  // The rehash needs the password in plain text, which the server has only during a login; the
  // restart alone cannot change the stored hash.
  ASSERT_EQ(server.account(login("01711000032", "pass-word")).at("ok"), true);
  std::string current = stored_hash(server.database, "01711000032");
  EXPECT_NE(current.find("$m=64,t=2,"), std::string::npos) << current;
  EXPECT_EQ(server.account(login("01711000032", "pass-word")).at("ok"), true);
}

// Hashes the bytes exactly as given, at the cost the test server uses: one pass and 8192 bytes,
// which is 8 KiB. `sodium_init` has to run first.
std::string cheap_hash(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  EXPECT_EQ(crypto_pwhash_str_alg(out, password.data(), password.size(), 1, 8192, crypto_pwhash_ALG_ARGON2ID13), 0);
  return out;
}

TEST(Storage, StoredPhonesMoveToTheNormalFormAndDuplicatesAreReportedNotMerged) {
  ASSERT_GE(sodium_init(), 0);
  TestServer server;
  // The rows must be in place before the next start, because that is when the server looks through
  // the stored phones.
  server.process->stop();
  // Accounts as an earlier server kept them: numbers as typed, one of them twice.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(server.database.c_str(), &db), SQLITE_OK);
  // Inserted into an empty table, these become accounts 1 to 4. The first is already in the normal
  // form, the second can move to 01711000091, the third would become the first's number and so
  // stays as it is, and the fourth is no phone number at all.
  const std::pair<std::string, std::string> stored[] = {
      {"01711000090", "owner-password"},  {"+8801711000091", "second-password"},
      {"8801711000090", "copy-password"}, {"abc", "letters-password"}};
  for (const auto& [phone, password] : stored) {
    std::string sql = "INSERT INTO accounts (name, phone, password_hash, registered_device) VALUES ('Old', '" + phone +
                      "', '" + cheap_hash(password) + "', 'DEV')";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(db);

  server.restart();
  std::string output = server.process->output();
  EXPECT_NE(output.find("stored phones moved to the form 01XXXXXXXXX: 1"), std::string::npos) << output;
  EXPECT_NE(output.find("DUPLICATE ACCOUNTS: 1"), std::string::npos) << output;
  EXPECT_NE(output.find("account 3 is the number of account 1 (01711000090)"), std::string::npos) << output;
  // Every account still logs in with its own password; none was merged into another.
  EXPECT_EQ(server.account(login("01711000091", "second-password")).at("user").at("phone"), "01711000091");
  // Two spellings of one number reach different accounts: the spaced form is normalised to account
  // 1, while the text stored for account 3 still opens that account with its own password.
  EXPECT_EQ(server.account(login("+880 1711 000090", "owner-password")).at("user").at("phone"), "01711000090");
  EXPECT_EQ(server.account(login("8801711000090", "copy-password")).at("user").at("phone"), "8801711000090");
  EXPECT_EQ(server.account(login("abc", "letters-password")).at("user").at("phone"), "abc");
  // Accounts kept before public ids existed got one each at the start.
  std::set<std::string> ids;
  for (const auto& [phone, password] : stored) ids.insert(server.account(login(phone, password)).at("user").at("id"));
  // Four different ids for four accounts, and none is the row number "1".
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids.count("1"), 0u);
  // Account 2 is stored as 01711000091 by now, so this other spelling of it must count as taken.
  EXPECT_EQ(server.account(registration("+8801711000091", "pass-word")).at("message"), tovra::server::messages::phone_taken);
}

TEST(Storage, PasswordsMatchInEitherFormOfALetterAndOlderAccountsKeepWhatWasTyped) {
  ASSERT_GE(sodium_init(), 0);
  // Unicode excludes U+09DF from composition, so its normal form is the pair U+09AF U+09BC, even
  // in NFC. The composed text is therefore the one that normalising changes.
  const std::string composed = "বাড়ি-ভাড়া-\u09DF";          // য় as one code point
  const std::string decomposed = "বাড়ি-ভাড়া-\u09AF\u09BC";  // as another keyboard types it
  TestServer server;
  // Registering in one form and logging in with the other, both ways round, shows that both
  // requests normalise the password.
  ASSERT_EQ(server.account(registration("01711000095", composed)).at("ok"), true);
  EXPECT_EQ(server.account(login("01711000095", decomposed)).at("ok"), true);
  ASSERT_EQ(server.account(registration("01711000096", decomposed)).at("ok"), true);
  EXPECT_EQ(server.account(login("01711000096", composed)).at("ok"), true);

  // An account kept before passwords were normalised: its hash is of the text as typed then.
  server.process->stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(server.database.c_str(), &db), SQLITE_OK);
  std::string sql = "INSERT INTO accounts (name, phone, password_hash, registered_device) VALUES ('Old', '01711000097', '" +
                    cheap_hash(composed) + "', 'DEV')";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  server.restart();
  std::string before = stored_hash(server.database, "01711000097");
  // Has to come before the login below, which replaces the hash. Until then only the text as it
  // was typed matches.
  EXPECT_EQ(server.account(login("01711000097", decomposed)).at("ok"), false);
  EXPECT_EQ(server.account(login("01711000097", composed)).at("ok"), true);
  // Moved to the normal form on that login: either form matches from now on.
  EXPECT_NE(stored_hash(server.database, "01711000097"), before);
  EXPECT_EQ(server.account(login("01711000097", decomposed)).at("ok"), true);
  EXPECT_EQ(server.account(login("01711000097", composed)).at("ok"), true);
}

// Making a mount namespace needs the privilege for it, so the test depends on the rights it is run
// with.
TEST(Storage, AFullDiskKeepsLoginsWorkingAndRefusesRegistrationsClearly) {
  // The database on a small file system of its own, in a mount namespace of the server's own.
  TestServer plain;
  std::string small = plain.folder / "small";
  std::filesystem::create_directories(small);
  // The shell takes the argument after its script as `$0`, here the folder to mount on, and the
  // server with its options as `$@`. `exec` puts the server in the shell's place, so the pid held
  // by `ServerProcess` is the server's and SIGTERM reaches it.
  std::vector<std::string> wrapper{"/usr/bin/unshare", "--mount", "--", "/bin/sh", "-c",
                                   "mount -t tmpfs -o size=256k tmpfs \"$0\" && exec \"$@\"", small};
  // All registrations come from one address, so the limit per address is raised far above the
  // loop's count; otherwise it could refuse before the disk is full.
  ServerProcess full(plain.arguments({"--database", small + "/accounts.sqlite3", "--registrations-per-address", "100000"}),
                     plain.folder.path(), wrapper);
  httplib::Client client(full.url());
  auto account = [&](const nlohmann::json& request) {
    auto result = client.Post("/api.php", request.dump(), "application/json");
    EXPECT_TRUE(result);
    EXPECT_EQ(result ? result->status : 0, 200);
    return result ? nlohmann::json::parse(result->body) : nlohmann::json();
  };
  ASSERT_EQ(account(registration("01711000095", "pass-word")).at("ok"), true);
  nlohmann::json refused;
  // The names alone would take 2000 * 300 = 600000 bytes, more than twice the 256 KiB of the file
  // system, so the disk fills before the loop runs out. Each turn uses a new number, from
  // 01730000000 upwards, so no refusal can mean a phone already taken.
  for (int i = 0; i < 2000 && refused.is_null(); ++i) {
    auto answer = account(registration("017" + std::to_string(30000000 + i), "pass-word", std::string(300, 'n')));
    if (answer.at("ok") != true) refused = answer;
  }
  // If nothing was refused, `refused` is still null and this fails.
  EXPECT_EQ(refused, nlohmann::json({{"ok", false}, {"message", tovra::server::messages::not_stored}}));
  EXPECT_EQ(account(login("01711000095", "pass-word")).at("ok"), true);
  EXPECT_EQ(account(login("01711000095", "pass-word")).at("ok"), true);
  EXPECT_EQ(full.stop(), 0);
}

}  // namespace
}  // namespace tovra::testing
