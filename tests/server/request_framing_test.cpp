// Chunked framing as an attacker shapes it: trailer fields and chunk extensions are held to the
// header limit, a connection never buffers more than that, and no request ends the process.
#include <gtest/gtest.h>

#include <thread>

#include "raw_connection.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

using namespace std::chrono_literals;

const std::string chunked_post =
    "POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string status_of(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Sends `request` while reading the answer, as a client would that writes more than the server reads.
std::string send_and_read(const TestServer& server, const std::string& request) {
  RawConnection connection(server.process->url());
  std::thread sender([&] { connection.send(request); });
  std::string answer = connection.receive(5s);
  sender.join();
  return answer;
}

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// `body` as chunks of 16 bytes, each with an extension; without the last chunk.
std::string with_extensions(const std::string& body) {
  std::string framed;
  char size[32];
  for (std::size_t at = 0; at < body.size(); at += 16) {
    std::string part = body.substr(at, 16);
    std::snprintf(size, sizeof size, "%zx;n=%zu\r\n", part.size(), at);
    framed += size + part + "\r\n";
  }
  return framed;
}

TEST(RequestFraming, TrailersAndChunkExtensionsAreHeldToTheHeaderLimit) {
  TestServer server;
  std::string body = R"({"action":"login","phone":"01711000400","password":"pass-word","device_id":"DEV-1"})";
  struct Case {
    std::string name;
    std::string request;
    std::string status;
  };
  const Case cases[] = {
      {"one trailer field of 64 KiB",
       "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n{\r\n0\r\nX-T: " + std::string(65536, 't') +
           "\r\n\r\n",
       "HTTP/1.1 431"},
      {"8 MiB of short trailer fields", chunked_post + "1\r\n{\r\n0\r\n" + repeated("X-T: tttttttttttttttt\r\n", 8 << 20),
       "HTTP/1.1 431"},
      {"a chunk extension of 8 MiB", chunked_post + "1;e=" + std::string(8 << 20, 'x') + "\r\n{\r\n0\r\n\r\n",
       "HTTP/1.1 431"},
      {"a last chunk's extension of 8 MiB", chunked_post + "1\r\n{\r\n0;e=" + std::string(8 << 20, 'x') + "\r\n\r\n",
       "HTTP/1.1 431"},
      {"extensions and trailers that fit", chunked_post + with_extensions(body) + "0;d=e\r\nX-T: t\r\nX-U: u\r\n\r\n",
       "HTTP/1.1 200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer = send_and_read(server, c.request);
    EXPECT_EQ(status_of(answer).substr(0, c.status.size()), c.status) << answer.substr(0, 300);
    EXPECT_EQ(answers_in(answer), 1);
  }
  auto page = server.client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

TEST(RequestFraming, ConnectionsSendingEndlessTrailersHoldNoMoreThanTheLimit) {
  TestServer server;
  long before = server.process->resident_kib();
  // Eight clients each offering 32 MiB of trailers: the server reads 16 KiB of each, refuses, and closes.
  std::vector<std::thread> clients;
  std::atomic<int> refused = 0;
  for (int i = 0; i < 8; ++i) {
    clients.emplace_back([&, i] {
      RawConnection connection(server.process->url(), "127.0.4." + std::to_string(i + 1));
      std::thread sender([&] {
        if (!connection.send(chunked_post + "1\r\n{\r\n0\r\n")) return;
        std::string megabyte = repeated("X-T: " + std::string(250, 't') + "\r\n", 1 << 20);
        for (int sent = 0; sent < 32 && connection.send(megabyte); ++sent) {
        }
      });
      std::string answer = connection.receive(10s);
      sender.join();
      refused += status_of(answer).rfind("HTTP/1.1 431", 0) == 0;
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(refused, 8);
  long grown = server.process->resident_kib() - before;
  // 256 MiB were offered; what stays is the sanitizer's bookkeeping, far below that.
  EXPECT_LT(grown, 48 * 1024) << "the server grew by " << grown << " KiB";
  EXPECT_EQ(server.client().Get("/")->status, 200);
}

}  // namespace
}  // namespace tovra::testing
