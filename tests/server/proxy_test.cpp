// --proxy: addresses and networks compared as addresses, whatever form the socket reports them
// in, and a warning when the listening socket can never hear from the proxy.
#include <gtest/gtest.h>

#include "raw_connection.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

// Logs in through the IPv4 loopback from `source`, claiming to be `real_ip`.
void login_claiming(const TestServer& server, const std::string& source, const std::string& real_ip) {
  std::string body = login("01999000300", "guess-password").dump();
  RawConnection connection(server.process->url(), source);
  connection.send("POST /api.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/json\r\n"
                  "X-Real-IP: " + real_ip + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  std::string answer = connection.receive();
  ASSERT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << answer;
}

TEST(Proxy, AddressesAndNetworksAreComparedAsAddresses) {
  struct Case {
    std::vector<std::string> args;
    std::string source;
    std::string seen;  // the address the server counts the request under
  };
  const Case cases[] = {
      // On "::" an IPv4 proxy's connections arrive as ::ffff:127.0.0.1.
      {{"--listen", "::", "--proxy", "127.0.0.1"}, "127.0.0.1", "203.0.113.9"},
      {{"--listen", "::", "--proxy", "::ffff:127.0.0.1"}, "127.0.0.1", "203.0.113.9"},
      {{"--proxy", "127.0.0.0/24,::1"}, "127.0.0.5", "203.0.113.9"},
      {{"--proxy", "10.0.0.0/8"}, "127.0.0.1", "127.0.0.1"},
      {{"--proxy", "127.0.0.0/24"}, "127.0.1.5", "127.0.1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " from " + c.source);
    TestServer server(c.args);
    login_claiming(server, c.source, "203.0.113.9");
    server.process->stop();
    EXPECT_NE(server.process->output().find(c.seen + " /api.php 200 login refused"), std::string::npos)
        << server.process->output();
  }
}

TEST(Proxy, AProxyTheListeningSocketCannotHearIsReportedAtStart) {
  TestServer unreachable({"--listen", "::1", "--proxy", "127.0.0.1"});
  EXPECT_NE(unreachable.process->output().find("warning: --proxy 127.0.0.1 cannot reach"), std::string::npos)
      << unreachable.process->output();
  TestServer reachable({"--listen", "::", "--proxy", "127.0.0.1"});
  EXPECT_EQ(reachable.process->output().find("warning"), std::string::npos) << reachable.process->output();
}

}  // namespace
}  // namespace tovra::testing
