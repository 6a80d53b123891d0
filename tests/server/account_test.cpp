// Registration and login over real HTTP, as the page sends them.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "messages.hpp"
#include "phone_cases.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;
using nlohmann::json;

TEST(Account, RegisterThenLoginReturnsTheAccountButNeverItsHash) {
  TestServer server;
  // Compares the whole answer, so a registration that returned anything besides ok would fail
  // here.
  EXPECT_EQ(server.account(registration("01711000001", "secret-one", "Rahim Uddin")), json({{"ok", true}}));

  json answer = server.account(login("01711000001", "secret-one"));
  EXPECT_EQ(answer["ok"], true);
  ASSERT_TRUE(answer["user"].is_object());
  // Opaque: random hexadecimal digits, never the row number that would tell how many accounts there are.
  ASSERT_TRUE(answer["user"]["id"].is_string());
  // 32 hexadecimal digits make 128 bits.
  EXPECT_EQ(answer["user"]["id"].get<std::string>().size(), 32u);
  EXPECT_EQ(answer["user"]["id"].get<std::string>().find_first_not_of("0123456789abcdef"), std::string::npos);
  // The identifier belongs to the account and not to the login, so a second login gives the same
  // one. at() throws on a missing member, where [] would add a null to the answer.
  EXPECT_EQ(server.account(login("01711000001", "secret-one")).at("user").at("id"), answer["user"]["id"]);
  ASSERT_EQ(server.account(registration("01711000002", "secret-two")).at("ok"), true);
  EXPECT_NE(server.account(login("01711000002", "secret-two")).at("user").at("id"), answer["user"]["id"]);
  EXPECT_EQ(answer["user"]["name"], "Rahim Uddin");
  EXPECT_EQ(answer["user"]["phone"], "01711000001");
  // Exactly id, name and phone: a member added to the user object fails here until this test is
  // changed on purpose.
  EXPECT_EQ(answer["user"].size(), 3u);
  // Argon2 hashes in their usual text form carry this word, so searching the dumped answer finds
  // one under any member name and at any depth.
  EXPECT_EQ(answer.dump().find("argon2"), std::string::npos);
}

TEST(Account, NameAndPhoneLoseSurroundingBlanksAndThePasswordKeepsThem) {
  TestServer server;
  // The arguments are phone, password and name. The tab before the name shows that blanks are more
  // than spaces.
  ASSERT_EQ(server.account(registration("  01711000002 ", " password ", "\tKarim ")).at("ok"), true);

  json answer = server.account(login("01711000002", " password "));
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["user"]["name"], "Karim");
  // The same password without its blanks must fail. This shows that they were kept at registration
  // and not dropped on both sides, which the successful login above could not tell.
  EXPECT_EQ(server.account(login("01711000002", "password")).at("ok"), false);
}

TEST(Account, APhoneRegistersOnceAndKeepsItsFirstPassword) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000003", "first-password")).at("ok"), true);

  EXPECT_EQ(server.account(registration("01711000003", "second-password", "Someone Else")),
            json({{"ok", false}, {"message", messages::phone_taken}}));
  // "Rahim" is the name registration() gives when none is passed, so the refused attempt replaced
  // neither the name nor the password.
  EXPECT_EQ(server.account(login("01711000003", "first-password")).at("user").at("name"), "Rahim");
  EXPECT_EQ(server.account(login("01711000003", "second-password")).at("ok"), false);
}

TEST(Account, WrongPasswordAndUnknownPhoneGetTheSameRefusal) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000004", "right-password")).at("ok"), true);
  // One expected answer for every case below, compared whole, so that a login does not tell
  // whether a phone has an account.
  json refused = {{"ok", false}, {"message", messages::wrong_credentials}};

  EXPECT_EQ(server.account(login("01711000004", "wrong-password")), refused);
  // Passwords are compared with their letter case.
  EXPECT_EQ(server.account(login("01711000004", "RIGHT-PASSWORD")), refused);
  // The password is a real one, but it belongs to another phone.
  EXPECT_EQ(server.account(login("01999999999", "right-password")), refused);
}

TEST(Account, MissingOrEmptyMembersAreRefusedWithStatus200) {
  TestServer server;
  // This account exists so that the login cases below carry correct credentials and can fail only
  // for the member left out or emptied.
  ASSERT_EQ(server.account(registration("01711000005", "pass-word")).at("ok"), true);
  struct Case {
    json request;
    std::string erase;  // member to leave out, or "" to keep all
  };
  // A name or phone of blanks alone counts as missing, because those two are trimmed before the
  // check. The registrations share one phone that no account holds, which the last login of this
  // test relies on.
  const Case cases[] = {
      {registration("01711000006", "pass-word"), "name"},   {registration("01711000006", "pass-word"), "phone"},
      {registration("01711000006", "pass-word"), "password"}, {registration("01711000006", "pass-word"), "device_id"},
      {registration("01711000006", "pass-word", "   "), ""}, {registration("   ", "pass-word"), ""},
      {registration("01711000006", ""), ""},          {login("01711000005", "pass-word"), "phone"},
      {login("01711000005", "pass-word"), "password"},       {login("01711000005", "pass-word"), "device_id"},
      {login("", "pass-word"), ""},                          {login("01711000005", ""), ""},
  };
  for (const auto& c : cases) {
    json request = c.request;
    if (!c.erase.empty()) request.erase(c.erase);
    SCOPED_TRACE(request.dump());
    EXPECT_EQ(server.account(request), json({{"ok", false}, {"message", messages::missing_member}}));
  }
  // None of the refused registrations made an account.
  EXPECT_EQ(server.account(login("01711000006", "pass-word")).at("message"), messages::wrong_credentials);
}

TEST(Account, EveryWayOfWritingANumberNamesOneAccount) {
  // The test sends far more registrations from one address than a usual client, so the limit per
  // address is raised to keep it from answering in place of the phone check.
  TestServer server({"--registrations-per-address", "1000"});
  // The shared phone cases (tests/cases/phones.json): each number they name is registered once,
  // then every way of writing it finds that account, and every refused text is refused as the page
  // refuses it. Cases given as raw bytes cannot travel in JSON; phone_test.cpp reads them.
  const auto cases = phone_cases();
  std::set<std::string> registered;
  for (const auto& c : cases) {
    // An empty phone marks a text to be refused. insert() reports false for a number already seen,
    // so several spellings of a number lead to one registration.
    if (c.phone.empty() || !registered.insert(c.phone).second) continue;
    ASSERT_EQ(server.account(registration(c.phone, "first-password")).at("ok"), true) << c.phone;
  }
  // The checks at the end of the test use this number, so it must be among the cases; otherwise
  // they would only prove that an unknown phone is refused.
  ASSERT_GE(registered.count("01722222222"), 1u);
  for (const auto& c : cases) {
    if (c.raw_bytes) continue;
    SCOPED_TRACE(c.label);
    if (c.phone.empty()) {
      // The refusal must carry the very message that the shared case names, not just any refusal.
      EXPECT_EQ(server.account(registration(c.typed, "pass-word")), json({{"ok", false}, {"message", c.problem}}));
      continue;
    }
    // The first registration used the number's plain form. Being taken in this spelling shows that
    // both come down to one stored phone.
    EXPECT_EQ(server.account(registration(c.typed, "other-password")).at("message"), messages::phone_taken);
    // The answer gives the phone in its plain form, not as it was typed.
    EXPECT_EQ(server.account(login(c.typed, "first-password")).at("user").at("phone"), c.phone);
  }
  // Logins with anything as a phone are just wrong, and the real account is untouched.
  for (const std::string phone : {"' OR '1'='1", "01722222222' --", "%", "_1722222222"}) {
    SCOPED_TRACE(phone);
    EXPECT_EQ(server.account(login(phone, "first-password")).at("message"), messages::wrong_credentials);
  }
  EXPECT_EQ(server.account(login("01722222222", "first-password")).at("ok"), true);
}

TEST(Account, APasswordHasAtLeastEightCharactersAndNoFieldIsEndless) {
  TestServer server;
  struct Case {
    nlohmann::json request;
    const char* message;
  };
  // Length is counted in characters, not bytes: the Bengali password is five three-byte sequences,
  // 15 bytes, and still too short. Each long value is one past its limit: 401 for a name, 1025 for
  // a password, 65 for a phone. The 65-digit phone gets the length message, so size is checked
  // before the phone's form, and the long login password is refused for its size although the
  // phone has no account.
  const Case cases[] = {
      {registration("01711000009", "1"), messages::short_password},
      {registration("01711000009", " "), messages::short_password},
      {registration("01711000009", "seven-7"), messages::short_password},
      {registration("01711000009", "\xe0\xa6\xac\xe0\xa6\xbe\xe0\xa6\xa1\xe0\xa6\xbc\xe0\xa6\xbf"), messages::short_password},
      {registration("01711000009", "pass-word", std::string(401, 'n')), messages::too_long},
      {registration("01711000009", std::string(1025, 'p')), messages::too_long},
      {registration(std::string(65, '1'), "pass-word"), messages::too_long},
      {login("01711000009", std::string(1025, 'p')), messages::too_long},
  };
  for (const auto& c : cases) {
    // Cut to 100 characters, since some requests carry more than a thousand.
    SCOPED_TRACE(c.request.dump().substr(0, 100));
    EXPECT_EQ(server.account(c.request), json({{"ok", false}, {"message", c.message}}));
  }
  json long_device = registration("01711000009", "pass-word");
  long_device["device_id"] = std::string(65, 'D');
  EXPECT_EQ(server.account(long_device).at("message"), messages::too_long);

  // Eight characters of any script, and the longest values allowed, make an account.
  ASSERT_EQ(server.account(registration("01711000009", "\xe0\xa6\xac\xe0\xa6\xbe\xe0\xa6\xa1\xe0\xa6\xbc\xe0\xa6\xbf"
                                                       "\xe0\xa6\xad\xe0\xa6\xbe\xe0\xa6\xa1\xe0\xa6\xbc",
                                        std::string(400, 'n')))
                .at("ok"),
            true);
  // 1024 is the last length accepted, one below the refused 1025, and the login after it shows
  // that a password of that size can also be verified.
  ASSERT_EQ(server.account(registration("01711000019", std::string(1024, 'p'))).at("ok"), true);
  EXPECT_EQ(server.account(login("01711000019", std::string(1024, 'p'))).at("ok"), true);
}

TEST(Account, RacingRegistrationsOfOnePhoneMakeOneAccount) {
  TestServer server;
  // Eight threads add to these counters at once, so they must be atomic.
  std::atomic<int> accepted = 0, refused = 0;
  std::vector<std::thread> racers;
  for (int i = 0; i < 8; ++i) {
    // The number is captured by value because the loop changes it while threads start. The server
    // and counters are captured by reference and outlive the threads, which are joined below.
    racers.emplace_back([&, i] {
      // Each racer sends a password of its own, from "pass-word0" to "pass-word7", for the same
      // phone.
      json answer = server.account(registration("01711000008", "pass-word" + std::to_string(i)));
      (answer.at("ok") == true ? accepted : refused)++;
    });
  }
  // The counters are final only once every thread has been joined.
  for (auto& racer : racers) racer.join();
  EXPECT_EQ(accepted, 1);
  // The losers must get a proper refusal, so one success and seven refusals account for all eight
  // requests.
  EXPECT_EQ(refused, 7);
}

TEST(Account, EveryRefusalSpeaksBengaliAndEnglish) {
  for (const char* message :
       {messages::phone_taken, messages::wrong_credentials, messages::missing_member, messages::too_many_attempts,
        messages::too_many_registrations, messages::busy, messages::not_stored, messages::too_long,
        messages::short_password, messages::phone_letters, messages::phone_length, messages::phone_prefix,
        messages::bad_request, messages::server_fault}) {
    std::string text = message;
    SCOPED_TRACE(text);
    // The Bengali block, U+0980 to U+09FF, is encoded in UTF-8 with the leading bytes E0 A6 or E0
    // A7, so one of these pairs shows that the text has Bengali in it.
    EXPECT_TRUE(text.find("\xe0\xa6") != std::string::npos || text.find("\xe0\xa7") != std::string::npos);
    auto slash = text.find(" / ");
    ASSERT_NE(slash, std::string::npos);
    // From the first separator on, the text must be plain ASCII, so Bengali stands first and
    // English second. The parameter is unsigned because a signed char would make bytes from 0x80
    // up negative and let them pass.
    EXPECT_TRUE(std::all_of(text.begin() + slash, text.end(), [](unsigned char c) { return c < 0x80; }));
  }
}

}  // namespace
}  // namespace tovra::testing
