// The HTTP layer on its own, in this process: whatever a connection's work throws ends that
// connection and nothing else.
#include <gtest/gtest.h>
#include <httplib.h>

#include <stdexcept>
#include <thread>

#include "http_server.hpp"

namespace tovra::testing {
namespace {

using namespace tovra::server;

TEST(HttpServer, AFaultInOneConnectionEndsThatConnectionOnly) {
  HttpServer server(
      HttpLimits{},
      [](HttpRequest&& request, Respond respond) {
        if (request.path == "/fault") throw std::length_error("field value too large");
        HttpReply reply;
        reply.set_body("fine", "text/plain");
        respond(std::move(reply));
      },
      [](int status, const std::string&, const std::string&) {
        HttpReply reply;
        reply.status = status;
        return reply;
      },
      2);
  int port = server.listen("127.0.0.1", 0);
  std::thread serving([&] { server.run(); });

  httplib::Client bystander("127.0.0.1", port);
  bystander.set_keep_alive(true);
  ASSERT_EQ(bystander.Get("/")->status, 200);
  for (int i = 0; i < 8; ++i) {
    httplib::Client faulty("127.0.0.1", port);
    faulty.set_read_timeout(5);
    EXPECT_FALSE(faulty.Get("/fault"));
  }
  // The bystander's open connection and new ones are still served.
  auto after = bystander.Get("/");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "fine");
  EXPECT_EQ(httplib::Client("127.0.0.1", port).Get("/")->status, 200);

  server.stop();
  serving.join();
}

}  // namespace
}  // namespace tovra::testing
