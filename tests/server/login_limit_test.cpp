// Failed logins are limited per phone from one client address, and per address, within a window.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "messages.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;

// A reply without a message gives "", so a login that unexpectedly succeeds fails the comparisons
// with an expected message.
std::string message_of(const TestServer& server, const nlohmann::json& request) {
  return server.account(request).value("message", "");
}

TEST(LoginLimit, APhoneIsLockedFromAnAddressAfterTenFailuresButNotForItsOwnerElsewhere) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000020", "right-password")).at("ok"), true);
  ASSERT_EQ(server.account(registration("01711000021", "right-password")).at("ok"), true);
  // Ten failures use up the default allowance for this phone and address. Each must still be
  // answered as a wrong password; from the next attempt on, even the right password is refused.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(message_of(server, login("01711000020", "wrong-password")), messages::wrong_credentials);

  EXPECT_EQ(message_of(server, login("01711000020", "right-password")), messages::too_many_attempts);
  EXPECT_EQ(message_of(server, login("01711000020", "wrong-password")), messages::too_many_attempts);
  // The same address may still log in to another account.
  EXPECT_EQ(server.account(login("01711000021", "right-password")).at("ok"), true);
  // And the owner, from where the owner is, logs in.
  EXPECT_EQ(server.account(login("01711000020", "right-password"), "127.0.0.2").at("ok"), true);
}

TEST(LoginLimit, AnAddressTryingManyPhonesIsLockedOut) {
  TestServer server({"--failures-per-address", "5"});
  ASSERT_EQ(server.account(registration("01711000022", "right-password")).at("ok"), true);
  // Each guess goes to a different phone, 01999000000 to 01999000004, so no phone collects more
  // than one failure and only the address's count can reach 5.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(message_of(server, login("0199900000" + std::to_string(i), "guess-password")),
                                        messages::wrong_credentials);

  EXPECT_EQ(message_of(server, login("01711000022", "right-password")), messages::too_many_attempts);
}

TEST(LoginLimit, ACorrectLoginClearsThePhonesFailures) {
  TestServer server;
  ASSERT_EQ(server.account(registration("01711000023", "right-password")).at("ok"), true);
  // The three rounds add up to 27 failures, far over the ten allowed. If a correct login did not
  // clear the count, the second wrong password of round two would already be refused.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 9; ++i) ASSERT_EQ(message_of(server, login("01711000023", "wrong-password")), messages::wrong_credentials);
    ASSERT_EQ(server.account(login("01711000023", "right-password")).at("ok"), true);
  }
}

TEST(LoginLimit, TheLockEndsWithTheWindow) {
  TestServer server({"--failures-per-phone", "2", "--failure-window-seconds", "1"});
  ASSERT_EQ(server.account(registration("01711000024", "right-password")).at("ok"), true);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(message_of(server, login("01711000024", "wrong-password")), messages::wrong_credentials);
  ASSERT_EQ(message_of(server, login("01711000024", "right-password")), messages::too_many_attempts);

  // 1100 ms outlast the one-second window, whichever of the two failures it is counted from.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(server.account(login("01711000024", "right-password")).at("ok"), true);
}

TEST(LoginLimit, ParallelGuessesCannotSlipPastTheLimit) {
  // The limit per address is raised far above the 16 guesses, so that only the limit per phone can
  // stop them.
  TestServer server({"--failures-per-phone", "4", "--failures-per-address", "1000"});
  ASSERT_EQ(server.account(registration("01711000025", "right-password")).at("ok"), true);
  // Sixteen threads add to this at once, each 1 for a wrong password and 0 for any other answer.
  std::atomic<int> wrong = 0;
  std::vector<std::thread> guessers;
  for (int i = 0; i < 16; ++i)
    guessers.emplace_back([&] { wrong += message_of(server, login("01711000025", "guess-password")) == messages::wrong_credentials; });
  for (auto& guesser : guessers) guesser.join();
  // Exactly four guesses may have their password checked. If attempts were counted only after the
  // check, several at once could pass before the count rose.
  EXPECT_EQ(wrong, 4);
}

}  // namespace
}  // namespace tovra::testing
