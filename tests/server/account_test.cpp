// Registration and login over real HTTP, as the page sends them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "messages.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;
using nlohmann::json;

TEST(Account, RegisterThenLoginReturnsTheAccountButNeverItsHash) {
  TestServer server;
  EXPECT_EQ(server.account(registration("01711000001", "secret-1", "Rahim Uddin")), json({{"ok", true}}));

  json answer = server.account(login("01711000001", "secret-1"));
  EXPECT_EQ(answer["ok"], true);
  ASSERT_TRUE(answer["user"].is_object());
  EXPECT_TRUE(answer["user"]["id"].is_number_integer());
  EXPECT_EQ(answer["user"]["name"], "Rahim Uddin");
  EXPECT_EQ(answer["user"]["phone"], "01711000001");
  EXPECT_EQ(answer["user"].size(), 3u);
  EXPECT_EQ(answer.dump().find("argon2"), std::string::npos);
}

TEST(Account, NameAndPhoneLoseSurroundingBlanksAndThePasswordKeepsThem) {
  TestServer server;
  ASSERT_EQ(server.account(registration("  01711000002 ", " pass ", "\tKarim ")).at("ok"), true);

  json answer = server.account(login("01711000002", " pass "));
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["user"]["name"], "Karim");
  EXPECT_EQ(server.account(login("01711000002", "pass")).at("ok"), false);
}

TEST(Account, APhoneRegistersOnceAndKeepsItsFirstPassword) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000003", "first")).at("ok"), true);

  EXPECT_EQ(server.account(registration("01711000003", "second", "Someone Else")),
            json({{"ok", false}, {"message", messages::phone_taken}}));
  EXPECT_EQ(server.account(login("01711000003", "first")).at("user").at("name"), "Rahim");
  EXPECT_EQ(server.account(login("01711000003", "second")).at("ok"), false);
}

TEST(Account, WrongPasswordAndUnknownPhoneGetTheSameRefusal) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000004", "right")).at("ok"), true);
  json refused = {{"ok", false}, {"message", messages::wrong_credentials}};

  EXPECT_EQ(server.account(login("01711000004", "wrong")), refused);
  EXPECT_EQ(server.account(login("01711000004", "RIGHT")), refused);
  EXPECT_EQ(server.account(login("01999999999", "right")), refused);
}

TEST(Account, MissingOrEmptyMembersAreRefusedWithStatus200) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000005", "pw")).at("ok"), true);
  struct Case {
    json request;
    std::string erase;  // member to leave out, or "" to keep all
  };
  const Case cases[] = {
      {registration("01711000006", "pw"), "name"},   {registration("01711000006", "pw"), "phone"},
      {registration("01711000006", "pw"), "password"}, {registration("01711000006", "pw"), "device_id"},
      {registration("01711000006", "pw", "   "), ""}, {registration("   ", "pw"), ""},
      {registration("01711000006", ""), ""},          {login("01711000005", "pw"), "phone"},
      {login("01711000005", "pw"), "password"},       {login("01711000005", "pw"), "device_id"},
      {login("", "pw"), ""},                          {login("01711000005", ""), ""},
  };
  for (const auto& c : cases) {
    json request = c.request;
    if (!c.erase.empty()) request.erase(c.erase);
    SCOPED_TRACE(request.dump());
    EXPECT_EQ(server.account(request), json({{"ok", false}, {"message", messages::missing_member}}));
  }
  // None of the refused registrations made an account.
  EXPECT_EQ(server.account(login("01711000006", "pw")).at("message"), messages::wrong_credentials);
}

TEST(Account, PhonesThatLookLikeSqlAreJustTexts) {
  TestServer server;
  const std::string sql_phone = "0171'); DROP TABLE accounts; --";
  ASSERT_EQ(server.account(registration("01711000007", "victim")).at("ok"), true);
  ASSERT_EQ(server.account(registration(sql_phone, "pw", "Robert'); --")).at("ok"), true);

  EXPECT_EQ(server.account(login(sql_phone, "pw")).at("user").at("phone"), sql_phone);
  EXPECT_EQ(server.account(login("01711000007", "victim")).at("ok"), true);
  for (const std::string phone : {"' OR '1'='1", "01711000007' --", "%", "_1711000007"}) {
    SCOPED_TRACE(phone);
    EXPECT_EQ(server.account(login(phone, "victim")).at("message"), messages::wrong_credentials);
  }
}

TEST(Account, RacingRegistrationsOfOnePhoneMakeOneAccount) {
  TestServer server;
  std::atomic<int> accepted = 0, refused = 0;
  std::vector<std::thread> racers;
  for (int i = 0; i < 8; ++i) {
    racers.emplace_back([&, i] {
      json answer = server.account(registration("01711000008", "pw" + std::to_string(i)));
      (answer.at("ok") == true ? accepted : refused)++;
    });
  }
  for (auto& racer : racers) racer.join();
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(refused, 7);
}

TEST(Account, EveryRefusalSpeaksBengaliAndEnglish) {
  for (const char* message : {messages::phone_taken, messages::wrong_credentials, messages::missing_member,
                              messages::too_many_attempts, messages::bad_request, messages::server_fault}) {
    std::string text = message;
    SCOPED_TRACE(text);
    EXPECT_TRUE(text.find("\xe0\xa6") != std::string::npos || text.find("\xe0\xa7") != std::string::npos);
    auto slash = text.find(" / ");
    ASSERT_NE(slash, std::string::npos);
    EXPECT_TRUE(std::all_of(text.begin() + slash, text.end(), [](unsigned char c) { return c < 0x80; }));
  }
}

}  // namespace
}  // namespace tovra::testing
