// What an attacker on the internet can send, sent over real sockets: oversized and oddly framed
// bodies and headers, many ranges, slow and idle connections, forged log lines, pipelined bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "raw_connection.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

using namespace std::chrono_literals;

// Cuts at the first CRLF. Without one, find returns npos and the whole text comes back, so an
// empty answer fails the comparison instead of throwing.
std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Frames `body` in chunked transfer coding: each piece follows its length in hexadecimal, and a
// chunk of size zero ends the body. `chunk` must be above zero or the loop never advances. For
// "abcdefghij" and 7 the result is "7\r\nabcdefg\r\n3\r\nhij\r\n0\r\n\r\n".
std::string chunked(const std::string& body, std::size_t chunk) {
  std::string framed;
  char size[32];
  for (std::size_t at = 0; at < body.size(); at += chunk) {
    // substr stops at the end of the body, so the last piece may be shorter than `chunk`; the
    // announced size is therefore taken from the piece itself.
    std::string part = body.substr(at, chunk);
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    framed += size + part + "\r\n";
  }
  return framed + "0\r\n\r\n";
}

// Sends `request` while reading the answer, as a client would that writes more than the server reads.
std::string send_and_read(const TestServer& server, const std::string& request) {
  RawConnection connection(server.process->url());
  // The server may answer and stop reading before the whole request is written, so sending has its
  // own thread and cannot hold up the reading. The thread uses `connection` and `request` by
  // reference and must be joined before this function returns.
  std::thread sender([&] { connection.send(request); });
  std::string answer = connection.receive(5s);
  sender.join();
  return answer;
}

// Each line in `headers` must end in its own CRLF; the CRLF added after them is the blank line
// that ends the header block. The caller supplies the framing, so a length can be announced that
// the body does not have.
std::string api_post(const std::string& headers, const std::string& body) {
  return "POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + headers + "\r\n" + body;
}

TEST(HttpLimits, BodiesAreCappedWhateverTheirFramingAndNeverUnpacked) {
  TestServer server;
  std::string fits = registration("01711000050", "pass-word").dump();
  std::string huge = registration("01711000051", "pass-word", std::string(100000, 'n')).dump();
  // `status` is only the beginning of the expected status line, so "HTTP/1.1 413" matches whatever
  // reason phrase follows.
  struct Case {
    std::string name;
    std::string request;
    std::string status;
  };
  // The sizes differ in how the server learns of them. The chunk size 10000000 is hexadecimal,
  // 268435456 bytes, and Content-Length 104857600 comes with a single byte of body, so these two
  // must be refused on the announcement, not after the bytes have arrived.
  const Case cases[] = {
      {"chunked, fits", api_post("Transfer-Encoding: chunked\r\n", chunked(fits, 7)), "HTTP/1.1 200 OK"},
      {"chunked, too large", api_post("Transfer-Encoding: chunked\r\n", chunked(huge, 4096)), "HTTP/1.1 413"},
      {"chunked, one huge chunk announced", api_post("Transfer-Encoding: chunked\r\n", "10000000\r\n" + huge),
       "HTTP/1.1 413"},
      {"compressed", api_post("Content-Encoding: gzip\r\nContent-Length: 4\r\n", "\x1f\x8b\x08\x00"), "HTTP/1.1 415"},
      {"declared too large", api_post("Content-Length: 104857600\r\n", "{"), "HTTP/1.1 413"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer = send_and_read(server, c.request);
    EXPECT_EQ(status_line(answer).substr(0, c.status.size()), c.status) << answer;
    // Body bytes left over after a refusal must not produce a second answer.
    EXPECT_EQ(answers_in(answer), 1);
  }
  // The logins show what the registrations did: the one that fitted created its account, the
  // refused one left nothing behind.
  EXPECT_EQ(server.account(login("01711000050", "pass-word")).at("ok"), true);
  EXPECT_EQ(server.account(login("01711000051", "pass-word")).at("ok"), false);
}

TEST(HttpLimits, ARefusedBodyIsNeverReadAsFurtherRequests) {
  TestServer server;
  // Requests hidden in a body the server refuses must not be answered.
  std::string hidden = "GET / HTTP/1.1\r\nHost: x\r\n\r\nGET /app.js HTTP/1.1\r\nHost: x\r\n\r\n";
  // The bodies are 60 and 20060 bytes long, one below and one above the 16 KiB that the server
  // reads. If either were left on the connection and parsed as requests, there would be three
  // answers instead of one.
  for (const std::string& body : {hidden, hidden + std::string(20000, 'x')}) {
    SCOPED_TRACE(body.size());
    std::string answer = send_and_read(server, "POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                                          "boundary=b\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(answers_in(answer), 1) << answer.substr(0, 300);
  }
}

TEST(HttpLimits, HeaderBlocksAreCapped) {
  TestServer server;
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "X-Filler-" + std::to_string(i) + ": 1\r\n";
  // Two ways to a large header block: one header of 8 MiB, and 3000 short ones that come to 52890
  // bytes together. Both must end in the same 431.
  const std::string cases[] = {"X-Big: " + std::string(8 * 1024 * 1024, 'a') + "\r\n", many};
  for (const auto& headers : cases) {
    std::string answer = send_and_read(server, "GET / HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n");
    EXPECT_EQ(status_line(answer), "HTTP/1.1 431 Request Header Fields Too Large") << answer.substr(0, 200);
  }
  EXPECT_EQ(server.client().Get("/")->status, 200);
}

TEST(HttpLimits, ManyRangesGetTheWholeFileOnce) {
  TestServer server;
  // Read in binary mode, so that the size is the exact number of bytes on disk.
  std::ifstream in(webapp_dir + "/app.js", std::ios::binary);
  std::size_t size = std::string(std::istreambuf_iterator<char>(in), {}).size();
  // The full text has 8108 characters. Cutting it to 8000 leaves "bytes=0-" and 2664 whole repeats
  // of ",0-", so the header stays well formed and asks for the complete file 2665 times.
  std::string ranges = "bytes=0-";
  for (int i = 0; i < 2700; ++i) ranges += ",0-";
  auto result = server.client().Get("/app.js", {{"Range", ranges.substr(0, 8000)}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body.size(), size);
}

TEST(HttpLimits, SlowAndIdleClientsStarveNobody) {
  TestServer server;
  // As many trickling clients as one address may open, and idle ones from many more addresses.
  std::vector<std::unique_ptr<RawConnection>> held;
  // The last header line is never finished, so none of these requests is ever complete. `held`
  // keeps the connections open until the test ends.
  for (int i = 0; i < 32; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.process->url(), "127.0.0.2"));
    held.back()->send("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ");
  }
  for (int i = 0; i < 200; ++i)
    held.push_back(std::make_unique<RawConnection>(server.process->url(), "127.0.1." + std::to_string(1 + i % 20)));

  auto client = server.client();
  // A starved client then gets an empty result after five seconds, which fails the assertion below
  // instead of hanging the test.
  client.set_read_timeout(5);
  for (int i = 0; i < 5; ++i) {
    auto result = client.Get("/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
  }
  // One address gets no more connections than its share, and a trickling request no more time
  // than the deadline of a whole request.
  RawConnection one_too_many(server.process->url(), "127.0.0.2");
  EXPECT_TRUE(one_too_many.closed_within(5s));
  EXPECT_TRUE(held.front()->closed_within(20s));
}

// Processor time the process has used, in clock ticks.
long processor_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text(std::istreambuf_iterator<char>(stat), {});
  // The second field is the program's name in parentheses and may itself contain spaces or
  // parentheses. Searching for the last ')' and skipping it and the space after it lands on field
  // 3, whatever the name is.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  // Counting starts at 3 to match the field numbers of proc(5), where 14 is user time and 15 is
  // system time.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return user + system;
}

TEST(HttpLimits, RunningOutOfFileDescriptorsNeitherSpinsNorStops) {
  TestServer server;
  // The same server with room for only a few connections.
  server.process.reset();
  // prlimit runs the server's command line with at most 48 open descriptors; "--" ends prlimit's
  // own options.
  server.process = std::make_unique<ServerProcess>(server.arguments(), server.folder.path(),
                                                   std::vector<std::string>{"/usr/bin/prlimit", "--nofile=48", "--"});
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 80; ++i) held.push_back(std::make_unique<RawConnection>(server.process->url(), "127.0.5.1"));
  // Only the difference between the two readings counts, so the work of starting up is left out.
  // At 100 ticks a second, a spinning thread would add about 200 in the two seconds, and the test
  // allows fewer than 50.
  long before = processor_ticks(server.process->pid());
  std::this_thread::sleep_for(2s);
  long used = processor_ticks(server.process->pid()) - before;
  // A spinning accept loop takes all of a core: 2 s of ticks. Waiting takes next to nothing.
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 2) << used << " ticks in 2 s";
  held.clear();
  // The freed descriptors come back as the server notices the closed connections and its
  // accept pause ends: wait for that, within a bound, rather than count attempts.
  auto client = server.client();
  std::optional<int> status;
  std::string last_error;
  auto deadline = std::chrono::steady_clock::now() + 15s;
  // The first answer of any status ends the loop. If none comes in time, `status` stays empty,
  // which is unequal to 200, and the failure message shows the last error.
  while (!status && std::chrono::steady_clock::now() < deadline) {
    if (auto result = client.Get("/")) {
      status = result->status;
    } else {
      last_error = httplib::to_string(result.error());
      std::this_thread::sleep_for(20ms);
    }
  }
  EXPECT_EQ(status, 200) << "last error: " << last_error << "\n" << server.process->output();
}

TEST(HttpLimits, SigtermStopsTheServerWhileClientsHang) {
  TestServer server;
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 20; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.process->url(), "127.0.2." + std::to_string(i + 1)));
    // Odd clients stop before the blank line that ends the headers; even ones send complete
    // headers but 9 of the 500 announced body bytes. Shutdown thus meets requests unfinished in
    // either part.
    held.back()->send(i % 2 ? "GET / HTTP/1.1\r\nHost: x\r\n" : api_post("Content-Length: 500\r\n", "{\"action\""));
  }
  // Gives the server time to take up the connections and start reading before it is told to stop.
  std::this_thread::sleep_for(200ms);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(server.process->stop(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(HttpLimits, RequestTextNeverForgesOrHidesALogLine) {
  TestServer server;
  // %0a decodes to a newline, and the text after it imitates a complete log line of a successful
  // login.
  server.client().Get("/missing%0a2026-01-01T00:00:00Z%20127.0.0.1%20/api.php%20200%20logged%20in");
  RawConnection decoded(server.process->url());
  decoded.send("GET /missing\n2026-01-01T00:00:00Z HTTP/1.1\r\nHost: x\r\n\r\n");
  decoded.receive(2s);
  RawConnection raw(server.process->url());
  // The bytes are a terminal's clear-screen sequence and the bell, which could hide earlier lines
  // from someone reading the log in a terminal.
  raw.send("GET /esc\x1b[2J\x07 HTTP/1.1\r\nHost: x\r\n\r\n");
  raw.receive(2s);
  server.process->stop();
  std::string log = server.process->output();
  // The forged time may appear inside a line; only at the start of one would it pass for an entry
  // of its own.
  EXPECT_EQ(log.find("\n2026-01-01T00:00:00Z"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  EXPECT_EQ(log.find('\x07'), std::string::npos);
}

TEST(HttpLimits, AFloodWritesABoundedLogAndEverySecurityEvent) {
  TestServer server;
  auto client = server.client();
  auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 600; ++i) {
    client.Get("/missing-" + std::to_string(i));
    // This failed login falls in the middle of the flood, when routine lines are already being
    // left out.
    if (i == 300) server.post(login("01999000400", "flood-time-guess").dump());
  }
  // The cast drops the fraction, and the `+ 2` below makes up for the partly covered seconds at
  // both ends. A flood of 1.7 s counts as 1 and may touch three clock seconds, so 60 lines are
  // allowed.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  server.post(login("01999000401", "after-the-flood").dump());
  server.process->stop();
  std::string log = server.process->output();
  std::size_t flood_lines = 0;
  for (auto at = log.find("/missing-"); at != std::string::npos; at = log.find("/missing-", at + 1)) ++flood_lines;
  // Twenty routine lines a second, and a count of what was left out.
  EXPECT_LE(flood_lines, 20u * static_cast<std::size_t>(seconds + 2)) << seconds << " s";
  EXPECT_NE(log.find("left out of the log since the last count: 404 x"), std::string::npos);
  EXPECT_NE(log.find("/api.php 200 login refused: wrong phone or password"), std::string::npos);
  // This search begins at the first count of omitted lines, so a refused login must also be logged
  // after the dropping began. Without such a count it starts at npos and fails as well.
  EXPECT_NE(log.find("login refused: wrong phone or password", log.find("left out of the log")), std::string::npos);
}

TEST(HttpLimits, EveryAnswerCarriesProtectiveHeadersAndFilesTheirValidators) {
  TestServer server({"--public-url", "https://rent.example.com"});
  auto client = server.client();
  std::vector<httplib::Result> answers;
  for (const std::string path : {"/", "/config.js", "/sw.js", "/app.js", "/missing"}) answers.push_back(client.Get(path));
  answers.push_back(server.post(login("01711000052", "pass-word").dump()));
  // 20000 bytes are over the body limit, so the list also holds an answer given before any account
  // code could use the request.
  answers.push_back(client.Post("/api.php", std::string(20000, '{'), "application/json"));
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer);
    SCOPED_TRACE(answer->status);
    EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "no-referrer");
    std::string policy = answer->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
    // The semicolon is part of the match: it ends the directive, so no further source may follow
    // the public address.
    EXPECT_NE(policy.find("connect-src 'self' https://rent.example.com;"), std::string::npos) << policy;
  }
  for (const std::string path : {"/", "/config.js", "/sw.js", "/styles.css"}) {
    SCOPED_TRACE(path);
    auto first = client.Get(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
    std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    // Sending the tag back unchanged must give 304 without a body, while the unknown tag below
    // gets the full file again.
    auto again = client.Get(path, {{"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(client.Get(path, {{"If-None-Match", "\"other\""}})->status, 200);
  }
  // Rules out one constant tag for every file, which the checks above would accept.
  EXPECT_NE(client.Get("/config.js")->get_header_value("ETag"), client.Get("/sw.js")->get_header_value("ETag"));
}

}  // namespace
}  // namespace tovra::testing
