// Failed logins are limited per phone and per client address within a window.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "messages.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;

std::string message_of(const TestServer& server, const nlohmann::json& request) {
  return server.account(request).value("message", "");
}

TEST(LoginLimit, APhoneIsLockedAfterTenFailuresEvenForTheRightPassword) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000020", "right")).at("ok"), true);
  ASSERT_EQ(server.account(registration("01711000021", "right")).at("ok"), true);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(message_of(server, login("01711000020", "wrong")), messages::wrong_credentials);

  EXPECT_EQ(message_of(server, login("01711000020", "right")), messages::too_many_attempts);
  EXPECT_EQ(message_of(server, login("01711000020", "wrong")), messages::too_many_attempts);
  // The same address may still log in to another account.
  EXPECT_EQ(server.account(login("01711000021", "right")).at("ok"), true);
}

TEST(LoginLimit, AnAddressTryingManyPhonesIsLockedOut) {
  TestServer server({"--failures-per-address", "5"});
  ASSERT_EQ(server.account(registration("01711000022", "right")).at("ok"), true);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(message_of(server, login("0199900000" + std::to_string(i), "guess")),
                                        messages::wrong_credentials);

  EXPECT_EQ(message_of(server, login("01711000022", "right")), messages::too_many_attempts);
}

TEST(LoginLimit, ACorrectLoginClearsThePhonesFailures) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000023", "right")).at("ok"), true);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 9; ++i) ASSERT_EQ(message_of(server, login("01711000023", "wrong")), messages::wrong_credentials);
    ASSERT_EQ(server.account(login("01711000023", "right")).at("ok"), true);
  }
}

TEST(LoginLimit, TheLockEndsWithTheWindow) {
  TestServer server({"--failures-per-phone", "2", "--failure-window-seconds", "1"});
  ASSERT_EQ(server.account(registration("01711000024", "right")).at("ok"), true);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(message_of(server, login("01711000024", "wrong")), messages::wrong_credentials);
  ASSERT_EQ(message_of(server, login("01711000024", "right")), messages::too_many_attempts);

  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(server.account(login("01711000024", "right")).at("ok"), true);
}

TEST(LoginLimit, ParallelGuessesCannotSlipPastTheLimit) {
  TestServer server({"--failures-per-phone", "4", "--failures-per-address", "1000"});
  ASSERT_EQ(server.account(registration("01711000025", "right")).at("ok"), true);
  std::atomic<int> wrong = 0;
  std::vector<std::thread> guessers;
  for (int i = 0; i < 16; ++i)
    guessers.emplace_back([&] { wrong += message_of(server, login("01711000025", "guess")) == messages::wrong_credentials; });
  for (auto& guesser : guessers) guesser.join();
  EXPECT_EQ(wrong, 4);
}

}  // namespace
}  // namespace tovra::testing
