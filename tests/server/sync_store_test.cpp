// The sync endpoint's store behaviour, the same cases on SQLite and on a real PostgreSQL.
#include <gtest/gtest.h>

#include <memory>

#include "messages.hpp"
#include "postgres_cluster.hpp"
#include "server_process.hpp"
#include "session_store.hpp"
#include "sql_database.hpp"
#include "sync_client.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;
using nlohmann::json;

const json status{{"action", "status"}};

json enable(const std::string& keys = R"({"v":1})") { return {{"action", "enable"}, {"keys", keys}, {"label", base64("one")}}; }
json enroll() { return {{"action", "enroll"}, {"label", base64("two")}}; }

// One cluster for every PostgreSQL case of this file; each case uses accounts of its own.
PostgresCluster& cluster() {
  // Built on the first call, which only the postgres cases make, so a run filtered to sqlite
  // starts no cluster.
  static PostgresCluster shared;
  return shared;
}

// The parameter names the store: "postgres" selects the shared cluster, and any other value leaves
// the server on its own SQLite file.
class SyncOnBothStores : public ::testing::TestWithParam<std::string> {
 protected:
  std::vector<std::string> database() const {
    return GetParam() == "postgres" ? std::vector<std::string>{"--database", cluster().url()} : std::vector<std::string>{};
  }
  // A second connection to the database the server is using, for putting times into the past that
  // a test cannot wait for.
  std::unique_ptr<server::SqlDatabase> open(const TestServer& server) const {
    return server::open_sql_database(GetParam() == "postgres" ? cluster().url() : server.database);
  }
  // A phone of its own per case and store, so cases sharing the cluster never meet.
  std::string phone(int n) const { return "0173" + std::string(GetParam() == "postgres" ? "1" : "0") + "00000" + std::to_string(n); }
  // Adds options to the store's own arguments. A server started or restarted with options has to
  // get them through here, or a postgres case would lose its `--database`.
  std::vector<std::string> with(std::vector<std::string> more) const {
    auto args = database();
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

// The chain rule worked out independently of the server, over plain bytes rather than base64. The
// first link has an empty previous, so envelope 1 "one" of DEV-A hashes "|DEV-A|1|" followed by
// the hex digest of "one".
std::string chain_after(const std::string& previous, const std::string& device, int seq, const std::string& bytes) {
  return sha256_hex(previous + "|" + device + "|" + std::to_string(seq) + "|" + sha256_hex(bytes));
}

TEST_P(SyncOnBothStores, PushesAreOrderedChainedAndIdempotent) {
  TestServer server(database());
  SyncDevice first(server, phone(1), "DEV-A", true);
  SyncDevice second(server, phone(1), "DEV-B");
  ASSERT_EQ(first.ok(enable()).at("series"), "");

  json stored = first.ok(push({envelope(1, "one"), envelope(2, "two"), envelope(3, "three")}));
  std::string chain = chain_after(chain_after(chain_after("", "DEV-A", 1, "one"), "DEV-A", 2, "two"), "DEV-A", 3, "three");
  EXPECT_EQ(stored, json({{"ok", true}, {"stored", 3}, {"last_seq", 3}, {"head", {{"position", 3}, {"chain", chain}}}}));
  // A repeat stores nothing twice; another text under a taken seq is refused.
  EXPECT_EQ(first.ok(push({envelope(2, "two"), envelope(3, "three")})).at("stored"), 0);
  auto taken = first.post(push({envelope(3, "THREE")}));
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.body.at("code"), "seq_taken");
  EXPECT_EQ(taken.body.at("message"), messages::sync_seq_taken);
  // A gap stops the push; those before it are stored.
  auto gap = first.post(push({envelope(4, "four"), envelope(6, "six")}));
  // The device stood at seq 3, so 4 is stored and 5 is expected next; 6 is refused. The head at
  // position 4 shows that the part before the gap was kept.
  EXPECT_EQ(gap.body.at("code"), "gap");
  EXPECT_EQ(gap.body.at("expected"), 5);
  EXPECT_EQ(gap.body.at("head").at("position"), 4);

  ASSERT_EQ(second.ok(enroll()).at("series"), "A");
  // Seq counts per device and position per account: DEV-B's first envelope has seq 1 but lands at
  // position 5, after DEV-A's four.
  EXPECT_EQ(second.ok(push({envelope(1, "b-one")})).at("head").at("position"), 5);

  json page = first.ok({{"action", "pull"}, {"since", 0}, {"chain", ""}, {"limit", 2}});
  ASSERT_EQ(page.at("envelopes").size(), 2u);
  EXPECT_EQ(page.at("more"), true);
  EXPECT_EQ(page.at("envelopes")[0], json({{"position", 1}, {"chain", chain_after("", "DEV-A", 1, "one")},
                                           {"device", "DEV-A"}, {"seq", 1}, {"stamp", "stamp"}, {"v", 1},
                                           {"data", base64("one")}}));
  // The second device goes on from a page the first one pulled. Position and chain describe the
  // account's log, not the device that reads it.
  json rest = second.ok(pull(2, page.at("envelopes")[1].at("chain")));
  EXPECT_EQ(rest.at("more"), false);
  std::vector<int> positions;
  for (const auto& row : rest.at("envelopes")) positions.push_back(row.at("position"));
  EXPECT_EQ(positions, std::vector<int>({3, 4, 5}));
  // The chain runs across devices: DEV-B's first link is built on DEV-A's fourth.
  EXPECT_EQ(rest.at("envelopes")[2].at("chain"),
            chain_after(rest.at("envelopes")[1].at("chain"), "DEV-B", 1, "b-one"));
  EXPECT_EQ(rest.at("head"), json({{"position", 5}, {"chain", rest.at("envelopes")[2].at("chain")}}));
  // DEV-A stands at 4, not 6, since the envelope after the gap was never stored.
  EXPECT_EQ(rest.at("devices_last"), json({{"DEV-A", 4}, {"DEV-B", 1}}));

  // A device whose position names another chain than the stored one is told to start again.
  auto reset = first.post(pull(3, std::string(64, '0')));
  EXPECT_EQ(reset.body.at("code"), "reset");
  EXPECT_EQ(reset.body.at("head"), rest.at("head"));

  // The log tells what happened, never what was sent.
  std::string log = server.process->output();
  // Finding this line first proves that the log was captured; without it the searches below would
  // pass on an empty output.
  EXPECT_NE(log.find("sync push"), std::string::npos);
  for (const std::string& sent : {base64("three"), base64("THREE"), first.session, second.session})
    EXPECT_EQ(log.find(sent), std::string::npos);
}

TEST_P(SyncOnBothStores, DevicesEnrollWithSeriesLettersAndARemovedDeviceIsRefusedForGood) {
  TestServer server(database());
  SyncDevice owner(server, phone(2), "DEV-A", true);
  SyncDevice other(server, phone(2), "DEV-B");
  SyncDevice third(server, phone(2), "DEV-C");
  EXPECT_EQ(other.post(enroll()).body.at("code"), "not_enabled");
  ASSERT_EQ(owner.ok(enable()).at("series"), "");
  EXPECT_EQ(owner.post(enable()).body.at("code"), "enabled");
  EXPECT_EQ(other.post(push({envelope(1, "x")})).body.at("code"), "not_enrolled");
  EXPECT_EQ(other.ok(enroll()).at("series"), "A");
  // Enrolling again gives the same letter and uses up no new one, which is why the third device
  // gets B.
  EXPECT_EQ(other.ok(enroll()).at("series"), "A");
  EXPECT_EQ(third.ok(enroll()).at("series"), "B");

  owner.ok({{"action", "remove_device"}, {"device", "DEV-C"}});
  EXPECT_EQ(third.post(status).status, 401);  // its sessions ended
  // Removal ends the sessions but not the right to log in. With a new session the device passes
  // the 401 check and meets the refusal meant for removed devices, and enrolling again does not
  // lift it.
  third.log_in();
  for (const json& request : {status, enroll(), push({envelope(1, "x")}), pull()}) {
    auto answer = third.post(request);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.body, json({{"ok", false}, {"code", "removed"}, {"message", messages::sync_removed}}));
  }
  EXPECT_EQ(third.put_chunk("blob", 0, "bytes").status, 403);
  // A removed device stays in the list, with a number under `removed` and its letter kept. That is
  // how B remains taken and the fourth device gets C.
  json devices = owner.ok(status).at("devices");
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_TRUE(devices[2].at("removed").is_number());
  EXPECT_EQ(devices[2].at("series"), "B");
  // Letters are never given twice, not even those of a removed device.
  SyncDevice fourth(server, phone(2), "DEV-D");
  EXPECT_EQ(fourth.ok(enroll()).at("series"), "C");
}

// Push and pull read the session in the same batch as their first statements; every request
// gets the same refusals and notes the visit the same way.
TEST_P(SyncOnBothStores, EveryRequestChecksItsSessionAndNotesTheVisit) {
  TestServer server(database());
  SyncDevice owner(server, phone(6), "DEV-OWNER", true);
  ASSERT_EQ(owner.ok(enable()).at("series"), "");
  auto db = open(server);
  const std::int64_t minute = 60 * 1000, day = 24 * 60 * minute;
  // `request` must succeed on a live session and `malformed` must fail on its content, so that the
  // two refusals can be told apart below.
  struct Case {
    std::string name;
    json request, malformed;
  };
  const std::vector<Case> cases = {
      {"status", status, {{"action", "nothing"}}},
      {"push", push({envelope(1, "one")}), {{"action", "push"}, {"envelopes", json::array()}}},
      {"pull", pull(), {{"action", "pull"}, {"since", 0}, {"chain", "not a chain"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The statements below pick rows by device name alone, and on PostgreSQL the tables are shared
    // with the other cases. These names must therefore not be used for another account.
    SyncDevice device(server, phone(6), "DEV-" + c.name);
    device.ok(enroll());
    std::int64_t before = server::now_ms();
    // Moves the last use two days back and the end with it, leaving the session live. Any time at
    // or after `before` can then only have been written by the request that follows.
    db->run("UPDATE sessions SET last_used = ?, expires = ? WHERE device = ?",
            {before - 2 * day, before - 2 * day + server::session_lifetime_ms, device.device});
    db->run("UPDATE sync_devices SET seen = ? WHERE device = ?", {before - 2 * minute, device.device});

    device.ok(c.request);
    auto session = db->run("SELECT last_used, expires FROM sessions WHERE device = ?", {device.device});
    EXPECT_GE(session.at(0).integer(0), before);
    // The end slides with use: it is the new `last_used` plus the full lifetime, not the end set
    // at login.
    EXPECT_EQ(session.at(0).integer(1), session.at(0).integer(0) + server::session_lifetime_ms);
    EXPECT_GE(db->run("SELECT seen FROM sync_devices WHERE device = ?", {device.device}).at(0).integer(0), before);
    EXPECT_EQ(device.post(c.malformed).body,
              json({{"ok", false}, {"code", "bad_request"}, {"message", messages::bad_request}}));

    // Past its end the session lets nothing in, and a request's fault is no longer told.
    db->run("UPDATE sessions SET expires = ? WHERE device = ?", {server::now_ms() - 1, device.device});
    const json refused{{"ok", false}, {"code", "session"}, {"message", messages::sync_session}};
    // The malformed request now gets the session's refusal instead of bad_request, so the session
    // is judged first. For the push case, seq 2 is the next one expected and would be stored if
    // the session were let in.
    for (const json& request : {c.request, c.malformed, push({envelope(2, "two")})}) {
      auto answer = device.post(request);
      EXPECT_EQ(answer.status, 401);
      EXPECT_EQ(answer.body, refused);
    }
    // Only the push case stored its seq 1. The pushes of seq 2 on the ended session left nothing
    // behind.
    EXPECT_EQ(db->run("SELECT count(*) FROM sync_envelopes WHERE device = ?", {device.device}).at(0).integer(0),
              c.name == "push" ? 1 : 0);
  }
}

TEST_P(SyncOnBothStores, AJoinOfferIsTakenOnceAndExpires) {
  TestServer server(database());
  SyncDevice owner(server, phone(3), "DEV-A", true);
  SyncDevice joining(server, phone(3), "DEV-NEW");
  ASSERT_EQ(owner.ok(enable()).at("ok"), true);
  auto offer = [](const std::string& join) { return json{{"action", "join_offer"}, {"join", join}, {"wrapped", base64("key")}}; };
  auto take = [](const std::string& join) { return json{{"action", "join_take"}, {"join", join}}; };
  for (int i = 0; i < 5; ++i) owner.ok(offer("join" + std::to_string(i)));
  auto sixth = owner.post(offer("join5"));
  EXPECT_EQ(sixth.body.at("code"), "busy");
  EXPECT_EQ(sixth.body.at("message"), messages::sync_too_many_join_offers);

  // The joining device has logged in but not enrolled, and may still take an offer.
  EXPECT_EQ(joining.ok(take("join0")).at("wrapped"), base64("key"));
  EXPECT_EQ(joining.post(take("join0")).body.at("code"), "not_found");
  EXPECT_EQ(joining.post(take("join0")).status, 404);
  owner.ok(offer("join5"));  // the one taken left a place

  // Ends join1 without waiting. It then answers as one already taken does, while join2, offered
  // alongside it, can still be taken.
  open(server)->run("UPDATE sync_joins SET expires = ? WHERE join_id = ?", {server::now_ms() - 1, std::string("join1")});
  EXPECT_EQ(joining.post(take("join1")).body.at("code"), "not_found");
  EXPECT_EQ(joining.ok(take("join2")).at("wrapped"), base64("key"));
}

TEST_P(SyncOnBothStores, OverTheQuotaNothingIsStoredUntilTheQuotaIsRaised) {
  TestServer server(with({"--sync-quota", "1000"}));
  SyncDevice device(server, phone(4), "DEV-A", true);
  ASSERT_EQ(device.ok(enable(std::string(100, 'k'))).at("ok"), true);  // the key record counts
  // Used is now 100 bytes of keys plus 600 of data, 700 in all. Data counts by its decoded size,
  // and the label and stamp are not counted.
  ASSERT_EQ(device.ok(push({envelope(1, std::string(600, 'a'))})).at("stored"), 1);

  // The first envelope alone would fit, at 900, but both make 1100. Unlike a gap, the quota
  // refuses the whole push and stores no part of it.
  auto over = device.post(push({envelope(2, std::string(200, 'b')), envelope(3, std::string(200, 'c'))}));
  EXPECT_EQ(over.body, json({{"ok", false}, {"code", "quota"}, {"message", messages::sync_quota}, {"used", 700}, {"quota", 1000}}));
  // 700 + 301 is 1001, one byte over: chunks draw on the same quota as envelopes.
  EXPECT_EQ(device.put_chunk("pic", 0, std::string(301, 'p')).body.at("code"), "quota");
  json now = device.ok(status);
  EXPECT_EQ(now.at("used"), 700);
  EXPECT_EQ(now.at("head").at("position"), 1);
  EXPECT_EQ(device.ok(pull()).at("envelopes").size(), 1u);

  server.restart(with({"--sync-quota", "5000"}));
  EXPECT_EQ(device.ok(push({envelope(2, std::string(200, 'b')), envelope(3, std::string(200, 'c'))})).at("stored"), 2);
  EXPECT_EQ(device.ok(status).at("used"), 1100);
}

TEST_P(SyncOnBothStores, BlobChunksAreImmutableAndASnapshotNamesACompleteBlob) {
  TestServer server(database());
  SyncDevice device(server, phone(5), "DEV-A", true);
  ASSERT_EQ(device.ok(enable("k")).at("ok"), true);
  json head = device.ok(push({envelope(1, "one")})).at("head");
  // NUL bytes and a byte that is not valid UTF-8, to show that chunks travel as raw bytes. The
  // sizes are 1000 and 5, hence the 1005 the snapshot declares.
  std::string part0(1000, '\0'), part1 = "tail\xff";
  ASSERT_EQ(device.put_chunk("snap1", 0, part0).status, 200);
  ASSERT_EQ(device.put_chunk("snap1", 0, part0).status, 200);  // the same bytes again
  EXPECT_EQ(device.put_chunk("snap1", 0, "other").body.at("code"), "seq_taken");
  ASSERT_EQ(device.put_chunk("snap1", 1, part1).status, 200);
  auto got = device.get_chunk("snap1", 0);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.raw, part0);
  auto missing = device.get_chunk("snap1", 7);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body.at("code"), "not_found");

  // `chunks` lists the indexes already stored, so an interrupted upload can send just the rest.
  // `count` stays null until blob_done fixes it.
  EXPECT_EQ(device.ok({{"action", "blob_have"}, {"blob", "snap1"}}),
            json({{"ok", true}, {"chunks", {0, 1}}, {"complete", false}, {"count", nullptr}}));
  // A count of 3 needs chunks 0, 1 and 2. As chunk 2 is absent the blob is not completed, and the
  // right count can still be given later.
  EXPECT_EQ(device.post({{"action", "blob_done"}, {"blob", "snap1"}, {"count", 3}}).body.at("code"), "not_found");
  json snapshot{{"action", "snapshot"}, {"blob", "snap1"}, {"position", 1}, {"chain", head.at("chain")},
                {"size", 1005}, {"chunks", 2}};
  EXPECT_EQ(device.post(snapshot).body.at("code"), "not_found");  // not complete yet
  device.ok({{"action", "blob_done"}, {"blob", "snap1"}, {"count", 2}});
  // Completing a blob closes it: even an index never used before is refused.
  EXPECT_EQ(device.put_chunk("snap1", 2, "late").body.at("code"), "bad_request");
  json wrong_chain = snapshot;
  // Well formed but not the chain stored at position 1. A snapshot has to name a real point of the
  // log.
  wrong_chain["chain"] = std::string(64, 'f');
  EXPECT_EQ(device.post(wrong_chain).body.at("code"), "bad_request");
  device.ok(snapshot);
  EXPECT_EQ(device.ok(status).at("snapshot"),
            json({{"blob", "snap1"}, {"position", 1}, {"chain", head.at("chain")}, {"size", 1005}, {"chunks", 2}}));
  // One byte of keys, three of "one" and the blob's 1005.
  EXPECT_EQ(device.ok(status).at("used"), 1 + 3 + 1005);

  // The next snapshot replaces it, and the older blob leaves the quota.
  ASSERT_EQ(device.put_chunk("snap2", 0, "new").status, 200);
  device.ok({{"action", "blob_done"}, {"blob", "snap2"}, {"count", 1}});
  // Position 0 with an empty chain is the start of the log, and it is accepted although the
  // snapshot it replaces stood at position 1.
  device.ok({{"action", "snapshot"}, {"blob", "snap2"}, {"position", 0}, {"chain", ""}, {"size", 3}, {"chunks", 1}});
  EXPECT_EQ(device.ok(status).at("used"), 1 + 3 + 3);
  EXPECT_EQ(device.get_chunk("snap1", 0).status, 404);
}

// The frames of a `chunks` answer: each chunk's length (4 bytes, big-endian) and bytes; "" for none.
std::vector<std::string> frames_of(const std::string& raw) {
  std::vector<std::string> frames;
  for (std::size_t at = 0; at + 4 <= raw.size();) {
    std::size_t size = 0;
    // The cast keeps bytes above 127 from being sign-extended. For 900 KiB the bytes 00 0E 10 00
    // give 0, 14, 3600 and then 921600.
    for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(raw[at + i]);
    frames.push_back(raw.substr(at + 4, size));
    // An empty frame still moves on by its four length bytes, so a chunk not given keeps its place
    // in the list.
    at += 4 + size;
  }
  return frames;
}

json chunks_asked(const std::vector<std::pair<std::string, int>>& names) {
  json list = json::array();
  for (const auto& [blob, index] : names) list.push_back({{"blob", blob}, {"index", index}});
  return {{"action", "chunks"}, {"chunks", list}};
}

TEST_P(SyncOnBothStores, ChunksAreFetchedManyAtOnceInTheOrderAskedOnlyFromTheCallersAccount) {
  TestServer server(database());
  SyncDevice device(server, phone(6), "DEV-A", true);
  SyncDevice stranger(server, phone(7), "DEV-X", true);
  ASSERT_EQ(device.ok(enable("k")).at("ok"), true);
  ASSERT_EQ(stranger.ok(enable("k")).at("ok"), true);
  const std::string big(900 * 1024, 'b'), small = std::string("s\0\xff", 3);
  ASSERT_EQ(device.put_chunk("p1", 0, big).status, 200);
  ASSERT_EQ(device.put_chunk("p2", 0, small).status, 200);
  ASSERT_EQ(device.put_chunk("p2", 1, big).status, 200);
  ASSERT_EQ(stranger.put_chunk("theirs", 0, small).status, 200);

  // Frames carry no names, so order alone ties them to the request. Another account's chunk and
  // one that does not exist both come back as the same empty frame.
  auto answer = device.post(chunks_asked({{"p2", 0}, {"theirs", 0}, {"p1", 0}, {"p2", 7}, {"p2", 1}}));
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(frames_of(answer.raw), std::vector<std::string>({small, "", big, "", big}));

  // Past 2 MiB the answer stops before the next chunk; the first is always given.
  auto cut = device.post(chunks_asked({{"p1", 0}, {"p2", 1}, {"p1", 0}, {"p2", 0}}));
  // Two chunks make 1800 KiB and a third would make 2700, past 2048. The small chunk at the end
  // would still fit but is not sent either: the answer stops there rather than skipping, so the
  // frames given match the first names asked.
  EXPECT_EQ(frames_of(cut.raw), std::vector<std::string>({big, big}));

  // In turn: an empty list, no list, 65 names, a blob id with a slash, an index below 0, an index
  // of 65536, and a bare text where an object belongs.
  for (const json& wrong : {json({{"action", "chunks"}, {"chunks", json::array()}}), json({{"action", "chunks"}}),
                            chunks_asked(std::vector<std::pair<std::string, int>>(65, {"p1", 0})),
                            chunks_asked({{"a/b", 0}}), chunks_asked({{"p1", -1}}), chunks_asked({{"p1", 65536}}),
                            json({{"action", "chunks"}, {"chunks", {"p1"}}})}) {
    SCOPED_TRACE(wrong.dump());
    EXPECT_EQ(device.post(wrong).body.at("code"), "bad_request");
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, SyncOnBothStores, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tovra::testing
