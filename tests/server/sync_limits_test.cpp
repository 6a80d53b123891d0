// What a hostile client can send to the sync endpoint: malformed members, oversized bodies,
// big bodies nobody authenticated, other web origins, floods. Each is refused with a JSON answer
// and nothing is half-stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "messages.hpp"
#include "raw_connection.hpp"
#include "server_process.hpp"
#include "sync_client.hpp"

namespace tovra::testing {
namespace {

namespace messages = tovra::server::messages;
using nlohmann::json;
using namespace std::chrono_literals;

std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

TEST(SyncLimits, MalformedRequestsAreRefusedAndStoreNothing) {
  TestServer server;
  SyncDevice device(server, "01755000001", "DEV-A", true);
  device.ok({{"action", "enable"}, {"keys", "k"}, {"label", ""}});
  device.ok(push({envelope(1, "one")}));
  json good = envelope(2, "two");
  auto with = [&](const char* member, json value) {
    json changed = good;
    changed[member] = std::move(value);
    return push({envelope(2, "two"), changed});
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not JSON", "{"},
      {"a list", "[]"},
      {"no action", "{}"},
      {"unknown action", R"({"action":"drop"})"},
      {"action not a text", R"({"action":1})"},
      {"envelopes not a list", R"({"action":"push","envelopes":{}})"},
      {"no envelopes", push({}).dump()},
      {"an envelope not an object", push({1}).dump()},
      {"seq 0", with("seq", 0).dump()},
      {"seq negative", with("seq", -1).dump()},
      {"seq past what JavaScript holds", with("seq", 9007199254740992ULL).dump()},
      {"seq past 64 bits", R"({"action":"push","envelopes":[{"seq":18446744073709551616,"stamp":"s","v":1,"data":""}]})"},
      {"seq a text", with("seq", "2").dump()},
      {"seq a fraction", with("seq", 2.5).dump()},
      {"stamp too long", with("stamp", std::string(101, 's')).dump()},
      {"stamp with NUL", with("stamp", std::string("a\0b", 3)).dump()},
      {"v negative", with("v", -1).dump()},
      {"data not base64", with("data", "not base64!").dump()},
      {"data without padding", with("data", "AAA").dump()},
      {"data in a second form", with("data", "AB==").dump()},
      {"data url-safe", with("data", "-_-_").dump()},
      {"pull since negative", R"({"action":"pull","since":-1,"chain":""})"},
      {"pull chain too short", R"({"action":"pull","since":1,"chain":"abc"})"},
      {"pull chain at 0", R"({"action":"pull","since":0,"chain":"x"})"},
      {"pull limit 0", R"({"action":"pull","since":0,"chain":"","limit":0})"},
      {"join id with a slash", R"({"action":"join_take","join":"a/b"})"},
      {"join id too long", json({{"action", "join_take"}, {"join", std::string(65, 'j')}}).dump()},
      {"join id not ASCII", json({{"action", "join_take"}, {"join", "জ"}}).dump()},
      {"wrapped not base64", R"({"action":"join_offer","join":"j","wrapped":"@@@@"})"},
      {"keys too long", json({{"action", "keys"}, {"keys", std::string(8193, 'k')}}).dump()},
      {"label too long", json({{"action", "enroll"}, {"label", base64(std::string(1024, 'l'))}}).dump()},
      {"blob count 0", R"({"action":"blob_done","blob":"b","count":0})"},
      {"snapshot size a text", R"({"action":"snapshot","blob":"b","position":0,"chain":"","size":"1","chunks":1})"},
  };
  auto client = server.client();
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    auto result = client.Post("/sync", {{"Authorization", "Bearer " + device.session}}, body, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(json::parse(result->body), json({{"ok", false}, {"code", "bad_request"}, {"message", messages::bad_request}}));
  }
  for (const std::string path : {"/sync/blob/a%2Fb/0", "/sync/blob/b/-1", "/sync/blob/b/01", "/sync/blob/b/65536",
                                 "/sync/blob/b/x", "/sync/blob/b", "/sync/blob/b/0/1"}) {
    SCOPED_TRACE(path);
    auto result = client.Put(path, {{"Authorization", "Bearer " + device.session}}, "bytes", "application/octet-stream");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
  }
  EXPECT_EQ(device.ok({{"action", "status"}}).at("head").at("position"), 1);
  EXPECT_EQ(device.ok({{"action", "status"}}).at("used"), 1 + 3);
  EXPECT_EQ(device.ok(push({good})).at("stored"), 1);
}

// The answer to a request that announces `length` bytes of body and sends only the first: a body
// over its cap is refused on the announcement, and the client still sending is never read.
std::string announced(const TestServer& server, const std::string& request_line, std::size_t length, const std::string& session) {
  RawConnection connection(server.process->url());
  connection.send(request_line + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + session +
                  "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n{");
  return connection.receive(5s);
}

json body_of(const std::string& answer) {
  auto start = answer.find("\r\n\r\n");
  return start == std::string::npos ? json() : json::parse(answer.substr(start + 4), nullptr, false);
}

TEST(SyncLimits, EachPathHasItsBodyCap) {
  TestServer server;
  SyncDevice device(server, "01755000002", "DEV-A", true);
  device.ok({{"action", "enable"}, {"keys", "k"}, {"label", ""}});
  // The largest envelope fits a JSON body; one byte more of body is too large.
  std::string largest(3 * 512 * 1024, 'd');
  EXPECT_EQ(device.ok(push({envelope(1, largest)})).at("stored"), 1);
  json over = push({envelope(2, std::string(largest.size() + 1, 'd'))});
  EXPECT_EQ(device.post(over).body.at("code"), "bad_request");
  // A body of exactly the cap is read; one byte more is refused.
  std::string padding(2 * 1024 * 1024 + 16 * 1024 - 2, ' ');
  EXPECT_EQ(device.post_text("{" + padding + "}").body.at("code"), "bad_request");
  auto too_large = announced(server, "POST /sync", 2 * 1024 * 1024 + 16 * 1024 + 1, device.session);
  EXPECT_EQ(status_line(too_large), "HTTP/1.1 413 Payload Too Large");
  EXPECT_EQ(body_of(too_large), json({{"ok", false}, {"code", "too_large"}, {"message", messages::sync_too_large}}));
  EXPECT_EQ(device.put_chunk("b", 0, std::string(1024 * 1024, 'c')).status, 200);
  EXPECT_EQ(status_line(announced(server, "PUT /sync/blob/b/1", 1024 * 1024 + 1, device.session)), "HTTP/1.1 413 Payload Too Large");
  // The account endpoint keeps its own cap.
  EXPECT_EQ(status_line(announced(server, "POST /api.php", 16 * 1024 + 1, device.session)), "HTTP/1.1 413 Payload Too Large");
}

TEST(SyncLimits, LargeBodiesInFlightShareABudgetPerNetwork) {
  TestServer server;
  // Five bodies announced but never finished, from one network: 2 MiB each, 8 MiB for the network.
  // The server reads the five in an order of its own, so the one refused is whichever came last.
  std::string head = "POST /sync HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 2097152\r\n\r\n{";
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 5; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.process->url(), "127.0.0.40"));
    ASSERT_TRUE(held.back()->send(head));
  }
  std::vector<std::string> answers(held.size());
  auto answered = [&] { return std::count_if(answers.begin(), answers.end(), [](const auto& a) { return !a.empty(); }); };
  for (auto deadline = std::chrono::steady_clock::now() + 10s; answered() == 0 && std::chrono::steady_clock::now() < deadline;)
    for (std::size_t i = 0; i < held.size(); ++i) answers[i] += held[i]->receive(100ms);
  for (std::size_t i = 0; i < held.size(); ++i) answers[i] += held[i]->receive(100ms);  // and no other answer
  ASSERT_EQ(answered(), 1);
  std::string answer = *std::find_if(answers.begin(), answers.end(), [](const auto& a) { return !a.empty(); });
  EXPECT_EQ(status_line(answer), "HTTP/1.1 503 Service Unavailable");
  EXPECT_NE(answer.find(R"("code":"busy")"), std::string::npos);
  // Another network still has its share.
  SyncDevice device(server, "01755000003", "DEV-A", true);
  EXPECT_EQ(device.post_text("{" + std::string(100000, ' ') + R"("action":"status"})").status, 200);
}

TEST(SyncLimits, OnlyTheSitesOwnPagesMayUseTheEndpoint) {
  TestServer server;
  SyncDevice device(server, "01755000004", "DEV-A", true);
  auto client = server.client();
  auto preflight = client.Options("/sync/blob/b/0", {{"Origin", "null"}, {"Access-Control-Request-Method", "PUT"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "null");
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, PUT, POST, OPTIONS");
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Authorization, Content-Type");
  auto other = client.Options("/sync", {{"Origin", "https://elsewhere.example"}});
  EXPECT_EQ(other->get_header_value("Access-Control-Allow-Origin"), "");

  httplib::Headers from_elsewhere{{"Authorization", "Bearer " + device.session}, {"Origin", "https://elsewhere.example"}};
  auto refused = client.Post("/sync", from_elsewhere, R"({"action":"status"})", "application/json");
  EXPECT_EQ(refused->status, 403);
  httplib::Headers from_file{{"Authorization", "Bearer " + device.session}, {"Origin", "null"}};
  auto allowed = client.Post("/sync", from_file, R"({"action":"status"})", "application/json");
  EXPECT_EQ(allowed->status, 200);
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "null");
  EXPECT_EQ(client.Post("/sync", from_file, R"({"action":"status"})", "text/plain")->status, 415);
  EXPECT_EQ(client.Delete("/sync/blob/b/0", from_file)->status, 405);
}

TEST(SyncLimits, ALiveSessionMayMakeAFirstSyncWhileOtherRequestsAreCountedStrictly) {
  TestServer server;  // 600 requests a minute per network by default
  SyncDevice device(server, "01755000005", "DEV-A", true);
  device.ok({{"action", "enable"}, {"keys", "k"}, {"label", ""}});
  // As many chunk requests as a first sync of about a thousand pictures, within a minute, from one network.
  ASSERT_EQ(device.put_chunk("b", 0, "c").status, 200);
  for (int i = 0; i < 2400; ++i) ASSERT_EQ(device.get_chunk("b", 0).status, 200) << i;

  // From the same network without a live session: the strict count, refusals included.
  SyncDevice guesser = device;
  guesser.session = std::string(43, 'A');
  int refused_sessions = 0;
  for (SyncAnswer answer = guesser.post({{"action", "status"}}); answer.status == 401; answer = guesser.post({{"action", "status"}}))
    ++refused_sessions;
  EXPECT_EQ(refused_sessions, 600 - 1);  // the device's first request counted as one of them
  auto over = guesser.post({{"action", "status"}});
  EXPECT_EQ(over.status, 429);
  EXPECT_EQ(over.body, json({{"ok", false}, {"code", "busy"}, {"message", messages::busy}}));
  // The live session goes on.
  EXPECT_EQ(device.post({{"action", "status"}}).status, 200);
}

TEST(SyncLimits, ALiveSessionsBudgetIsTenTimesTheNetworksCount) {
  TestServer server({"--sync-requests-per-minute", "5"});
  SyncDevice device(server, "01755000006", "DEV-A", true);
  int answered = 0;
  SyncAnswer answer;
  while ((answer = device.post({{"action", "status"}})).status == 200) ++answered;
  // The first request, before its session was known live, counts per network; 50 more per account.
  EXPECT_EQ(answered, 1 + 50);
  EXPECT_EQ(answer.status, 429);
  EXPECT_EQ(answer.body.at("code"), "busy");
  // Another device of the same account shares the account's budget.
  SyncDevice second(server, "01755000006", "DEV-B");
  EXPECT_EQ(second.post({{"action", "status"}}).status, 200);  // its first: the network's count
  EXPECT_EQ(second.post({{"action", "status"}}).status, 429);
}

}  // namespace
}  // namespace tovra::testing
