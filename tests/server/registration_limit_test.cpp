// Registrations are limited per client address and in total, and a flood of them never keeps
// logins from being answered.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "messages.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;

TEST(RegistrationLimit, EachAddressAndEveryoneTogetherHaveAnAllowance) {
  TestServer server({"--registrations-per-address", "3", "--registrations-total", "5"});
  // Probes of taken numbers count too: they tell which numbers have accounts.
  ASSERT_EQ(server.account(registration("01711000060", "pass-word")).at("ok"), true);
  ASSERT_EQ(server.account(registration("01711000060", "pass-word")).at("message"), messages::phone_taken);
  ASSERT_EQ(server.account(registration("01711000061", "pass-word")).at("ok"), true);
  EXPECT_EQ(server.account(registration("01711000062", "pass-word")).at("message"), messages::too_many_registrations);

  ASSERT_EQ(server.account(registration("01711000062", "pass-word"), "127.0.0.2").at("ok"), true);
  ASSERT_EQ(server.account(registration("01711000063", "pass-word"), "127.0.0.3").at("ok"), true);
  EXPECT_EQ(server.account(registration("01711000064", "pass-word"), "127.0.0.4").at("message"),
            messages::registrations_paused);
  // Logins are not registrations.
  EXPECT_EQ(server.account(login("01711000060", "pass-word")).at("ok"), true);
}

TEST(RegistrationLimit, LoginsAreAnsweredWhileRegistrationsFlood) {
  // The product's hash cost, so that registrations really load the processor.
  TestServer server({"--argon2-ops", "2", "--argon2-mem-kib", "65536", "--registrations-total", "100000"});
  ASSERT_EQ(server.account(registration("01711000065", "pass-word")).at("ok"), true);
  std::atomic<bool> flooding = true;
  std::atomic<int> sent = 0;
  std::vector<std::thread> flood;
  for (int client = 0; client < 32; ++client) {
    flood.emplace_back([&, client] {
      std::string source = "127.0.3." + std::to_string(client + 1);
      for (int i = 0; flooding && i < 10; ++i, ++sent)
        server.post(registration("017" + std::to_string(20000000 + client * 100 + i), "pass-word").dump(), source);
    });
  }
  while (sent < 32) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Each answer well within the client's deadline (which only catches a hang).
  for (int i = 0; i < 5; ++i) EXPECT_EQ(server.account(login("01711000065", "pass-word")).at("ok"), true);
  flooding = false;
  for (auto& client : flood) client.join();
}

}  // namespace
}  // namespace tovra::testing
