// Settings that make the server refuse to start.
#include <gtest/gtest.h>

#include <filesystem>

#include "server_process.hpp"

namespace tovra::testing {
namespace {

// Each case spoils an otherwise usable set of options and expects a non-zero exit together with a
// message that points to the setting at fault.
TEST(Startup, RefusesSettingsItCannotServe) {
  TempFolder folder;
  // One site without `siteUrl` and one with two of them: the server must refuse both, not guess or
  // take the first.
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
      // HTTPS is the proxy's job in front of the server.
      {{"--tls-cert", folder / "cert.pem", "--tls-key", folder / "key.pem"}, "proxy"},
      {{"--colour", "teal"}, "unknown option"},
      {{"--proxy", "proxy.example"}, "--proxy"},
      {{"--proxy", "127.0.0.1,"}, "--proxy"},
      {{"--proxy", "10.0.0.0/33"}, "--proxy"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--port", "0", "--database", db, "--webapp", webapp_dir};
    // The case's options go last so that they override the working `--port` and `--webapp` before
    // them.
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    // Returns only once the server has exited, so only settings that end it belong in the list.
    Finished run = ServerProcess::run_to_end(args, folder.path());
    EXPECT_NE(run.exit_status, 0);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

TEST(Startup, APortInUseIsNotShared) {
  TestServer first;
  std::string port = first.process->url().substr(first.process->url().rfind(':') + 1);
  // The second server gets a database of its own, so the port is what the two clash over.
  TempFolder folder;
  Finished second = ServerProcess::run_to_end(
      {"--port", port, "--database", folder / "accounts.sqlite3", "--webapp", webapp_dir}, folder.path());
  EXPECT_NE(second.exit_status, 0);
  EXPECT_NE(second.output.find("cannot listen"), std::string::npos) << second.output;
}

}  // namespace
}  // namespace tovra::testing
