// Several server instances on one PostgreSQL database, as behind a load balancer: they share
// the accounts and the limits' counters.
#include <gtest/gtest.h>

#include "messages.hpp"
#include "postgres_cluster.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;

// Either instance must see at once what the other stored, both accounts and failure counts.
TEST(Postgres, TwoInstancesShareAccountsAndLimits) {
  PostgresCluster cluster;
  TestServer first({"--database", cluster.url(), "--failures-per-phone", "4"});
  TestServer second({"--database", cluster.url(), "--failures-per-phone", "4"});

  ASSERT_EQ(first.account(registration("01711000070", "shared-password", "Nasrin")).at("ok"), true);
  // Another spelling of the number registered above: both must come down to the same stored key.
  EXPECT_EQ(second.account(login("+880 1711-000070", "shared-password")).at("user").at("name"), "Nasrin");
  EXPECT_EQ(second.account(registration("01711000070", "other-password")).at("message"), messages::phone_taken);

  // Failed logins spread over both are counted together.
  ASSERT_EQ(second.account(registration("01711000071", "right-password")).at("ok"), true);
  // The second instance takes attempts 0 and 2, the first 1 and 3. Each sees two failures, below
  // the limit of 4, so only a shared count can refuse the next login.
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ((i % 2 ? first : second).account(login("01711000071", "wrong-password")).at("message"),
              messages::wrong_credentials);
  // The password is right, so this answer shows that the limit holds whatever password is sent.
  EXPECT_EQ(first.account(login("01711000071", "right-password")).at("message"), messages::too_many_attempts);
  EXPECT_EQ(second.account(login("01711000071", "right-password")).at("message"), messages::too_many_attempts);
  // The owner elsewhere is not locked out.
  EXPECT_EQ(first.account(login("01711000071", "right-password"), "127.0.0.9").at("ok"), true);

  // Accounts outlive both instances.
  first.restart({"--database", cluster.url()});
  EXPECT_EQ(first.account(login("01711000070", "shared-password")).at("ok"), true);
}

TEST(Postgres, RegistrationsAreLimitedAcrossInstances) {
  PostgresCluster cluster;
  TestServer first({"--database", cluster.url(), "--registrations-per-address", "3"});
  TestServer second({"--database", cluster.url(), "--registrations-per-address", "3"});
  // The second instance registers the numbers ending in 80 and 82, the first the one ending in 81:
  // 2 + 1 reach the limit of 3, though neither instance has got there alone.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ((i % 2 ? first : second).account(registration("0171100008" + std::to_string(i), "pass-word")).at("ok"), true);
  EXPECT_EQ(first.account(registration("01711000089", "pass-word")).at("message"), messages::too_many_registrations);
  // The number just refused is accepted from another address: the refusal stored no account, and
  // the allowance belongs to the address.
  EXPECT_EQ(second.account(registration("01711000089", "pass-word"), "127.0.0.9").at("ok"), true);
}

TEST(Postgres, ANulInAnyMemberIsRefusedBeforeAnythingIsStoredOrCounted) {
  PostgresCluster cluster;
  // Both stores answer alike; PostgreSQL would cut the text at the NUL and match another key.
  TestServer postgres({"--database", cluster.url()});
  // Without --database the server keeps its accounts in SQLite, so each store starts empty and the
  // same numbers can be registered in both.
  TestServer sqlite;
  using namespace std::string_literals;
  for (const TestServer* server : {&postgres, &sqlite}) {
    SCOPED_TRACE(server == &postgres ? "PostgreSQL" : "SQLite");
    ASSERT_EQ(server->account(registration("01788888888", "owner-password"), "127.0.0.70").at("ok"), true);
    for (int i = 0; i < 32; ++i)
      ASSERT_EQ(server->account(login("@127.0.0.70\0"s, "guess-password"), "127.0.0.71").at("message"),
                messages::unusable_character);
    EXPECT_EQ(server->account(login("01788888888", "owner-password"), "127.0.0.70").at("ok"), true);
    // Cut at the NUL, this would be the owner's number with the right password, and the login
    // would succeed.
    EXPECT_EQ(server->account(login("01788888888\0x"s, "owner-password")).at("message"), messages::unusable_character);
    EXPECT_EQ(server->account(registration("01799999999", "pass-word", "Rahim\0 Uddin"s)).at("message"),
              messages::unusable_character);
    // The same number registers now, so the refused attempt left no account behind.
    EXPECT_EQ(server->account(registration("01799999999", "pass-word", "Rahim Uddin")).at("ok"), true);
    EXPECT_EQ(server->account(login("01799999999", "pass-word")).at("user").at("name"), "Rahim Uddin");
  }
}

}  // namespace
}  // namespace tovra::testing
