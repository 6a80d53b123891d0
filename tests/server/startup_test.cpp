// Settings that make the server refuse to start, and serving over TLS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "server_process.hpp"

namespace tovra::testing {
namespace {

TEST(Startup, RefusesSettingsItCannotServe) {
  TempFolder folder;
  folder.write("no-site/config.js", "var TOVRA_CONFIG = { appName: 'x' };\n");
  folder.write("no-site/index.html", "<!doctype html>\n");
  folder.write("two-sites/config.js", "var siteUrl = 'https://a.example'; var siteUrl = 'https://b.example';\n");
  folder.write("two-sites/index.html", "<!doctype html>\n");
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::string db = folder / "accounts.sqlite3";
  const Case cases[] = {
      {{"--public-url", "https://rent.example/"}, "--public-url"},
      {{"--public-url", "ftp://rent.example"}, "--public-url"},
      {{"--public-url", "https://rent.example/path"}, "--public-url"},
      {{"--public-url", "https://x.example';alert(1);'"}, "--public-url"},
      {{"--webapp", folder / "none"}, "no web application"},
      {{"--webapp", folder / "no-site"}, "siteUrl"},
      {{"--webapp", folder / "two-sites"}, "siteUrl"},
      {{"--port", "70000"}, "--port"},
      {{"--argon2-ops", "0"}, "--argon2-ops"},
      {{"--tls-cert", folder / "cert.pem"}, "--tls-key"},
      {{"--colour", "teal"}, "unknown option"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--port", "0", "--database", db, "--webapp", webapp_dir};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    Finished run = ServerProcess::run_to_end(args, folder.path());
    EXPECT_NE(run.exit_status, 0);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

TEST(Startup, APortInUseIsNotShared) {
  TestServer first;
  std::string port = first.process->url().substr(first.process->url().rfind(':') + 1);
  TempFolder folder;
  Finished second = ServerProcess::run_to_end(
      {"--port", port, "--database", folder / "accounts.sqlite3", "--webapp", webapp_dir}, folder.path());
  EXPECT_NE(second.exit_status, 0);
  EXPECT_NE(second.output.find("cannot listen"), std::string::npos) << second.output;
}

TEST(Startup, ServesHttpsWithTheGivenCertificate) {
  TestServer plain;  // only for its folder
  std::string cert = plain.folder / "cert.pem", key = plain.folder / "key.pem";
  std::string make_cert = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                          "' -out '" + cert + "' 2>/dev/null";
  ASSERT_EQ(std::system(make_cert.c_str()), 0);

  ServerProcess tls(plain.arguments({"--tls-cert", cert, "--tls-key", key}), plain.folder.path());
  ASSERT_EQ(tls.url().rfind("https://127.0.0.1:", 0), 0u) << tls.url();
  httplib::Client client(tls.url());
  client.enable_server_certificate_verification(false);
  auto registered = client.Post("/api.php", registration("01711000040", "pw").dump(), "application/json");
  ASSERT_TRUE(registered);
  EXPECT_EQ(nlohmann::json::parse(registered->body).at("ok"), true);
  auto config = client.Get("/config.js");
  ASSERT_TRUE(config);
  EXPECT_NE(config->body.find("siteUrl = '" + tls.url() + "'"), std::string::npos);
}

}  // namespace
}  // namespace tovra::testing
