// What a push's answer promises: its envelopes are committed before it comes, and a database put
// back to an older copy is told to the devices rather than silently served.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "server_process.hpp"
#include "sync_client.hpp"

namespace tovra::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const json enable{{"action", "enable"}, {"keys", "k"}, {"label", ""}};

TEST(SyncDurability, APushIsAnsweredOnlyOnceItIsCommitted) {
  TestServer server;
  SyncDevice device(server, "01744000001", "DEV-A", true);
  device.ok(enable);
  json head = device.ok(push({envelope(1, "one"), envelope(2, "two")})).at("head");
  // Killed at once after the answer, with no chance to write anything more.
  kill(server.process->pid(), SIGKILL);
  server.process->stop();
  server.restart();
  json pulled = device.ok(pull());
  EXPECT_EQ(pulled.at("head"), head);
  EXPECT_EQ(pulled.at("envelopes").size(), 2u);
}

TEST(SyncDurability, ADatabasePutBackToAnOlderCopyAnswersReset) {
  TestServer server;
  SyncDevice device(server, "01744000002", "DEV-A", true);
  device.ok(enable);
  device.ok(push({envelope(1, "one")}));
  server.process->stop();
  std::string copy = server.folder / "older.sqlite3";
  fs::copy_file(server.database, copy);
  server.restart();

  json later = device.ok(push({envelope(2, "two"), envelope(3, "three")})).at("head");
  server.process->stop();
  for (const char* journal : {"-wal", "-shm"}) fs::remove(server.database + journal);
  fs::copy_file(copy, server.database, fs::copy_options::overwrite_existing);
  server.restart();

  auto answer = device.post(pull(later.at("position"), later.at("chain")));
  EXPECT_EQ(answer.body.at("code"), "reset");
  EXPECT_EQ(answer.body.at("head").at("position"), 1);
  // Starting again from the beginning works, and the device learns where its numbers stand.
  EXPECT_EQ(device.ok(pull()).at("devices_last"), json({{"DEV-A", 1}}));
  EXPECT_EQ(device.post(push({envelope(3, "three")})).body.at("expected"), 2);
}

}  // namespace
}  // namespace tovra::testing
