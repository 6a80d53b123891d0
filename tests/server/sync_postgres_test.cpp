// Two server instances on one PostgreSQL, pushing to one account at once: positions stay
// gapless and the chain stays whole, since each insert locks the account's row.
#include <gtest/gtest.h>

#include <thread>

#include "postgres_cluster.hpp"
#include "server_process.hpp"
#include "sync_client.hpp"

namespace tovra::testing {
namespace {

using nlohmann::json;

TEST(SyncPostgres, TwoInstancesPushingToOneAccountKeepPositionsGaplessAndTheChainWhole) {
  PostgresCluster cluster;
  TestServer first({"--database", cluster.url()});
  TestServer second({"--database", cluster.url()});
  SyncDevice a(first, "01766000001", "DEV-A", true);
  SyncDevice b(second, "01766000001", "DEV-B");
  a.ok({{"action", "enable"}, {"keys", "k"}, {"label", ""}});
  ASSERT_EQ(b.ok({{"action", "enroll"}, {"label", ""}}).at("series"), "A");

  constexpr int pushes = 25;
  // Runs in both threads at once. Each device numbers its envelopes 1 to 25 and waits for an
  // answer before its next push, so only the interleaving of the two devices is left open.
  auto pusher = [](const SyncDevice& device) {
    for (int seq = 1; seq <= pushes; ++seq)
      device.ok(push({envelope(seq, device.device + "-" + std::to_string(seq))}));
  };
  std::thread left(pusher, std::cref(a)), right(pusher, std::cref(b));
  left.join();
  right.join();

  std::vector<json> rows;
  // Each further page is asked for from the last row held, naming its position and chain, until
  // `more` is false.
  for (json page = a.ok(pull());; page = a.ok(pull(rows.back().at("position"), rows.back().at("chain")))) {
    for (const auto& row : page.at("envelopes")) rows.push_back(row);
    if (!page.at("more")) break;
  }
  ASSERT_EQ(rows.size(), 2u * pushes);
  std::string chain;
  std::map<std::string, int> last_seq;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    EXPECT_EQ(row.at("position"), static_cast<int>(i + 1));
    std::string device = row.at("device"), data = device + "-" + std::to_string(row.at("seq").get<int>());
    EXPECT_EQ(row.at("data"), base64(data));
    EXPECT_EQ(row.at("seq"), ++last_seq[device]);  // each device's own order kept
    // The hash takes the previous link and the plain bytes, not their base64. A gap, a swapped
    // pair or a fork between the two instances would change this link and those after it.
    chain = sha256_hex(chain + "|" + device + "|" + std::to_string(row.at("seq").get<int>()) + "|" + sha256_hex(data));
    EXPECT_EQ(row.at("chain"), chain);
  }
  // Asked through the other instance: 2 * 25 rows put its head at position 50, on the same last
  // link.
  EXPECT_EQ(b.ok({{"action", "status"}}).at("head"), json({{"position", 2 * pushes}, {"chain", chain}}));
}

}  // namespace
}  // namespace tovra::testing
