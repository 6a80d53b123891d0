// Limits against a client with many addresses: a client is counted by its network (an IPv4
// address, an IPv6 /64), a phone guessed at from many networks is slowed down without locking
// its owner out, whatever a request is answered counts against its sender, and no limit lets one
// client refuse everyone else. The server sits behind a trusted proxy here, as it does on the
// internet, so that any address can be written into X-Real-IP.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "messages.hpp"
#include "raw_connection.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;

// The account request as the proxy passes it on for a client at `address`.
nlohmann::json account_from(const TestServer& server, const nlohmann::json& request, const std::string& address) {
  auto result = server.client().Post("/api.php", {{"X-Real-IP", address}}, request.dump(), "application/json");
  if (!result || result->status != 200) throw std::runtime_error("no account answer for " + address);
  return nlohmann::json::parse(result->body);
}

std::string message_from(const TestServer& server, const nlohmann::json& request, const std::string& address) {
  return account_from(server, request, address).value("message", "");
}

nlohmann::json login_on(const std::string& phone, const std::string& password, const std::string& device) {
  auto request = login(phone, password);
  request["device_id"] = device;
  return request;
}

TEST(NetworkLimits, AnIpv6ClientIsCountedByItsSlash64) {
  TestServer server({"--proxy", "127.0.0.1", "--failures-per-address", "5"});
  for (int i = 1; i <= 5; ++i)
    ASSERT_EQ(message_from(server, login("0199900010" + std::to_string(i), "guess-password"),
                           "2001:db8:1:2::" + std::to_string(i)),
              messages::wrong_credentials);
  // Another address of the same /64 is the same client; the next /64 is someone else.
  EXPECT_EQ(message_from(server, login("01999000109", "guess-password"), "2001:db8:1:2:ffff::9"),
            messages::too_many_attempts);
  EXPECT_EQ(message_from(server, login("01999000109", "guess-password"), "2001:db8:1:3::1"), messages::wrong_credentials);
  // An IPv4-mapped address is its IPv4 address.
  for (int i = 0; i < 5; ++i) message_from(server, login("01999000110", "guess-password"), "192.0.2.7");
  EXPECT_EQ(message_from(server, login("01999000110", "guess-password"), "::ffff:192.0.2.7"), messages::too_many_attempts);
}

TEST(NetworkLimits, APhoneGuessedFromManyNetworksIsSlowedButItsOwnerGetsIn) {
  TestServer server({"--proxy", "127.0.0.1", "--failures-per-phone-everywhere", "10"});
  ASSERT_EQ(account_from(server, registration("01711000500", "owner-password"), "198.51.100.1").at("ok"), true);
  int answered_wrong = 0, slowed = 0;
  for (int i = 1; i <= 40; ++i) {
    auto message = message_from(server, login_on("01711000500", "guess-password", "DEV-GUESS" + std::to_string(i)),
                                "2001:db8:" + std::to_string(i) + "::1");
    answered_wrong += message == messages::wrong_credentials;
    slowed += message == messages::too_many_attempts;
  }
  // Ten guesses freely, then one per second at first, the interval doubling after each.
  EXPECT_GE(answered_wrong, 10);
  EXPECT_LT(answered_wrong, 16);
  EXPECT_EQ(answered_wrong + slowed, 40);
  // The owner, on the device the account was made on, is not slowed; from anywhere.
  EXPECT_EQ(account_from(server, registration("01711000500", "x-password"), "203.0.113.5").at("message"),
            messages::phone_taken);
  EXPECT_EQ(account_from(server, login("01711000500", "owner-password"), "203.0.113.9").at("ok"), true);
}

TEST(NetworkLimits, BusyAndRefusedAnswersCountAgainstTheirSender) {
  // The product's hash cost, so that the queue really fills.
  TestServer server({"--proxy", "127.0.0.1", "--failures-per-address", "6", "--argon2-ops", "2", "--argon2-mem-kib",
                     "65536"});
  std::atomic<int> too_many = 0, busy = 0, wrong = 0;
  std::vector<std::thread> senders;
  for (int i = 0; i < 12; ++i) {
    senders.emplace_back([&, i] {
      auto message = message_from(server, login("0199900020" + std::to_string(i % 10), "guess-password"), "192.0.2.20");
      too_many += message == messages::too_many_attempts;
      busy += message == messages::busy;
      wrong += message == messages::wrong_credentials;
    });
  }
  for (auto& sender : senders) sender.join();
  // One network holds four places in the queue at most; answered "busy" or not, six requests are its share.
  EXPECT_GT(busy, 0);
  EXPECT_EQ(too_many, 6);
  EXPECT_EQ(busy + wrong, 6);
  EXPECT_EQ(message_from(server, login("01999000209", "guess-password"), "192.0.2.20"), messages::too_many_attempts);
  EXPECT_EQ(message_from(server, login("01999000209", "guess-password"), "192.0.2.21"), messages::wrong_credentials);
}

TEST(NetworkLimits, RegistrationLimitsNeverTurnAgainstOthers) {
  TestServer server({"--proxy", "127.0.0.1", "--registrations-per-address", "3"});
  ASSERT_EQ(account_from(server, registration("01711000510", "pass-word"), "192.0.2.30").at("ok"), true);
  // Probing a taken number uses up the prober's allowance, and only the prober's.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(message_from(server, registration("01711000510", "pass-word"), "192.0.2.31"), messages::phone_taken);
  EXPECT_EQ(message_from(server, registration("01711000511", "pass-word"), "192.0.2.31"),
            messages::too_many_registrations);
  for (int network = 1; network <= 40; ++network)
    for (int i = 0; i < 4; ++i)
      message_from(server, registration("01711000510", "pass-word"), "2001:db8:" + std::to_string(network) + "::1");
  EXPECT_EQ(account_from(server, registration("01711000512", "pass-word"), "192.0.2.32").at("ok"), true);
}

TEST(NetworkLimits, ATotalOfRegistrationsNeverSaysFromHere) {
  TestServer server({"--proxy", "127.0.0.1", "--registrations-total", "4"});
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(account_from(server, registration("0171100052" + std::to_string(i), "pass-word"),
                           "192.0.2." + std::to_string(40 + i)).at("ok"),
              true);
  EXPECT_EQ(message_from(server, registration("01711000529", "pass-word"), "192.0.2.49"), messages::registrations_paused);
}

TEST(NetworkLimits, NoFewAddressesCanHoldEveryConnection) {
  TestServer server({"--connections", "40", "--connections-per-address", "24"});
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 40; ++i)
    held.push_back(std::make_unique<RawConnection>(server.process->url(), i < 24 ? "127.0.6.1" : "127.0.6.2"));
  // An address at its own limit gets nothing more.
  RawConnection one_too_many(server.process->url(), "127.0.6.1");
  EXPECT_TRUE(one_too_many.closed_within(std::chrono::seconds(5)));
  // Every slot is taken and held idle; a bystander is still served, in place of the oldest
  // connection of the address holding the most.
  auto client = server.client("127.0.6.9");
  for (int i = 0; i < 5; ++i) {
    auto page = client.Get("/");
    ASSERT_TRUE(page) << "attempt " << i;
    EXPECT_EQ(page->status, 200);
  }
  EXPECT_TRUE(held.front()->closed_within(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace tovra::testing
