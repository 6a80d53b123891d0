// Sessions for sync: issued at login, kept only as hashes, one per device, ended by a new login
// of the device, by a change of password, or 180 days after their last use.
#include <gtest/gtest.h>

#include "messages.hpp"
#include "server_process.hpp"
#include "session_store.hpp"
#include "sql_database.hpp"
#include "sync_client.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;
using nlohmann::json;
using server::now_ms;
using server::open_sql_database;

json change_password(const std::string& phone, const std::string& password, const std::string& new_password,
                     const std::string& device) {
  return {{"action", "change_password"}, {"phone", phone}, {"password", password}, {"new_password", new_password},
          {"device_id", device}};
}

// Compares the whole body, so a field too many fails as well as a wrong one.
void expect_refused_session(const SyncAnswer& answer) {
  EXPECT_EQ(answer.status, 401);
  EXPECT_EQ(answer.body, json({{"ok", false}, {"code", "session"}, {"message", messages::sync_session}}));
}

TEST(Sessions, ALoginIssuesATokenTheStoreKeepsOnlyAsItsHash) {
  TestServer server;
  SyncDevice first(server, "01722000001", "DEV-FIRST", true);
  // 43 characters of a 64-letter alphabet are what 32 bytes need without padding: 256 bits / 6,
  // rounded up.
  EXPECT_EQ(first.session.size(), 43u);
  EXPECT_EQ(first.session.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(first.ok({{"action", "status"}}).at("you").at("device"), "DEV-FIRST");

  auto db = open_sql_database(server.database);
  auto rows = db->run("SELECT token_hash, device, created, last_used, expires FROM sessions");
  ASSERT_EQ(rows.size(), 1u);
  // The hash is taken over the token's text as the client sends it, not over bytes decoded from
  // it.
  EXPECT_EQ(rows[0].text(0), sha256_hex(first.session));
  EXPECT_EQ(rows[0].text(1), "DEV-FIRST");
  // A session not used since its login has equal creation and use times, and its expiry is counted
  // from the last use.
  EXPECT_EQ(rows[0].integer(2), rows[0].integer(3));
  EXPECT_EQ(rows[0].integer(4) - rows[0].integer(3), server::session_lifetime_ms);

  // A new login of the same device ends its older session; another device's stays.
  SyncDevice second(server, "01722000001", "DEV-SECOND");
  std::string older = first.session;
  first.log_in();
  EXPECT_NE(first.session, older);
  // The copy keeps the same server and device id, so the two objects differ only in the token they
  // send.
  SyncDevice stale = first;
  stale.session = older;
  expect_refused_session(stale.post({{"action", "status"}}));
  EXPECT_EQ(first.ok({{"action", "status"}}).at("ok"), true);
  EXPECT_EQ(second.ok({{"action", "status"}}).at("ok"), true);
  // Three logins leave two rows: the second login of DEV-FIRST replaced its row instead of adding
  // one.
  EXPECT_EQ(db->run("SELECT count(*) FROM sessions")[0].integer(0), 2);
}

TEST(Sessions, ChangingThePasswordEndsEveryOtherSession) {
  TestServer server;
  SyncDevice first(server, "01722000002", "DEV-FIRST", true, "old-password");
  SyncDevice second(server, "01722000002", "DEV-SECOND", false, "old-password");

  // Refusals here still come with status 200, or `account` would throw. Neither a wrong old
  // password nor a short new one may end a session, which the status call after them checks.
  EXPECT_EQ(server.account(change_password("01722000002", "wrong-password", "new-password", "DEV-FIRST")),
            json({{"ok", false}, {"message", messages::wrong_credentials}}));
  EXPECT_EQ(server.account(change_password("01722000002", "old-password", "short", "DEV-FIRST")),
            json({{"ok", false}, {"message", messages::short_password}}));
  EXPECT_EQ(second.ok({{"action", "status"}}).at("ok"), true);

  json changed = server.account(change_password("01722000002", "old-password", "new-password", "DEV-FIRST"));
  ASSERT_EQ(changed.at("ok"), true);
  ASSERT_EQ(changed.size(), 2u);
  // The device that made the change loses its old token too; it goes on with the one in the reply.
  expect_refused_session(first.post({{"action", "status"}}));
  expect_refused_session(second.post({{"action", "status"}}));
  first.session = changed.at("session");
  EXPECT_EQ(first.ok({{"action", "status"}}).at("ok"), true);

  EXPECT_EQ(server.account(login("01722000002", "old-password")).at("message"), messages::wrong_credentials);
  // `log_in` sends the stored password, so it has to be replaced before the new login.
  second.password = "new-password";
  second.log_in();
  EXPECT_EQ(second.ok({{"action", "status"}}).at("ok"), true);
}

TEST(Sessions, ASessionEnds180DaysAfterItsLastUseAndIsRenewedAtMostDaily) {
  TestServer server;
  SyncDevice expiring(server, "01722000003", "DEV-OLD", true);
  SyncDevice renewed(server, "01722000003", "DEV-RENEWED");
  SyncDevice recent(server, "01722000003", "DEV-RECENT");
  auto db = open_sql_database(server.database);
  // Taken before the requests below, so a use the server records during them cannot be earlier
  // than `now`.
  std::int64_t now = now_ms(), day = 24LL * 3600 * 1000;
  auto set_times = [&](const SyncDevice& device, std::int64_t last_used, std::int64_t expires) {
    db->run("UPDATE sessions SET last_used = ?, expires = ? WHERE device = ?", {last_used, expires, device.device});
  };
  // Ages are written straight into the table instead of waiting: one session a day past its
  // expiry, one last used two days ago and one used an hour ago, the last two with the expiry that
  // belongs to that use.
  set_times(expiring, now - 181 * day, now - day);
  set_times(renewed, now - 2 * day, now - 2 * day + server::session_lifetime_ms);
  set_times(recent, now - 3600 * 1000, now - 3600 * 1000 + server::session_lifetime_ms);

  expect_refused_session(expiring.post({{"action", "status"}}));
  ASSERT_EQ(renewed.ok({{"action", "status"}}).at("ok"), true);
  ASSERT_EQ(recent.ok({{"action", "status"}}).at("ok"), true);

  auto times = [&](const SyncDevice& device) {
    auto rows = db->run("SELECT last_used, expires FROM sessions WHERE device = ?", {device.device});
    return std::make_pair(rows.at(0).integer(0), rows.at(0).integer(1));
  };
  auto [renewed_use, renewed_expiry] = times(renewed);
  // Two days without use is more than the daily limit, so the request moved both the last use and
  // the expiry, which stay one lifetime apart.
  EXPECT_GE(renewed_use, now);
  EXPECT_EQ(renewed_expiry, renewed_use + server::session_lifetime_ms);
  EXPECT_EQ(times(recent).first, now - 3600 * 1000);  // used within the day: nothing written
}

TEST(Sessions, SyncWithoutALiveSessionIsRefusedWith401) {
  TestServer server;
  SyncDevice device(server, "01722000004", "DEV-ONE", true);
  auto client = server.client();
  // The cases go from no header to a token of the right form. The 43 letters A can only fail
  // because no session has them, and the last case drops one character and adds "+", so its length
  // stays 43 and only the alphabet is wrong.
  const std::vector<std::pair<std::string, httplib::Headers>> cases = {
      {"no header", {}},
      {"no token", {{"Authorization", "Bearer "}}},
      {"another scheme", {{"Authorization", "Basic " + device.session}}},
      {"short token", {{"Authorization", "Bearer " + device.session.substr(1)}}},
      {"unknown token", {{"Authorization", "Bearer " + std::string(43, 'A')}}},
      {"token with a character outside base64url", {{"Authorization", "Bearer " + device.session.substr(1) + "+"}}},
  };
  for (const auto& [name, headers] : cases) {
    SCOPED_TRACE(name);
    auto result = client.Post("/sync", headers, R"({"action":"status"})", "application/json");
    ASSERT_TRUE(result);
    // With exceptions off, a body that is not JSON becomes a discarded value, which fails the
    // comparison under the case's name instead of ending the test.
    SyncAnswer answer{result->status, json::parse(result->body, nullptr, false), result->body};
    expect_refused_session(answer);
    // No such blob was ever uploaded, so 401 shows that the session is judged before the blob is
    // looked for.
    auto chunk = client.Get("/sync/blob/b/0", headers);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->status, 401);
  }
}

}  // namespace
}  // namespace tovra::testing
