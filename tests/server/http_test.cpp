// What the server says at the HTTP level: statuses for requests the page never sends, the
// cross-origin rules, the web application with its generated configuration, and the installer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server_process.hpp"

namespace tovra::testing {
namespace {

using nlohmann::json;

// Returns the file's exact bytes, without newline translation. A file that cannot be opened gives
// an empty string, not an error.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Http, RequestsThePageNeverSendsGet4xxAndChangeNothing) {
  TestServer server;
  struct Case {
    std::string body;
    std::string content_type;
    int status;
  };
  // At 17408 bytes the padding alone is over the 16 KiB limit, whatever JSON surrounds it.
  const std::string padding(17 * 1024, 'x');
  // The nested brackets come to 16000 bytes, just under the size limit, so they reach the parser
  // and test its handling of depth rather than the 413. The bytes \xff and \xfe never occur in
  // valid UTF-8. The last three bodies are proper registrations, refused only for their content
  // type or size.
  const Case cases[] = {
      {"not json", "application/json", 400},
      {"{\"action\":\"register\",", "application/json", 400},
      {"[\"register\"]", "application/json", 400},
      {"\"login\"", "application/json", 400},
      {"null", "application/json", 400},
      {std::string(8000, '[') + std::string(8000, ']'), "application/json", 400},
      {"{}", "application/json", 400},
      {R"({"action":"delete","phone":"017"})", "application/json", 400},
      {R"({"action":7})", "application/json", 400},
      {R"({"action":"register","name":"A","phone":17,"password":"p","device_id":"D"})", "application/json", 400},
      {R"({"action":"register","name":null,"phone":"017","password":"p","device_id":"D"})", "application/json", 400},
      {R"({"action":"login","phone":"017","password":["p"],"device_id":"D"})", "application/json", 400},
      {R"({"action":"login","phone":"017","password":"p","device_id":{}})", "application/json", 400},
      {"{\"action\":\"login\",\"phone\":\"\xff\xfe\",\"password\":\"p\",\"device_id\":\"D\"}", "application/json", 400},
      {registration("01711000010", "pass-word").dump(), "text/plain", 415},
      {registration("01711000010", "pass-word").dump(), "application/x-www-form-urlencoded", 415},
      {registration("01711000010", "pass-word", padding).dump(), "application/json", 413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 80) + " as " + c.content_type);
    // The Origin header is that of the installed page. Refusals must carry the matching
    // Access-Control-Allow-Origin too, because a browser otherwise keeps the answer from the page.
    auto result = server.client().Post("/api.php", {{"Origin", "null"}}, c.body, c.content_type.c_str());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), "null");
    // Parsing with exceptions off turns malformed text into a discarded value. The default of true
    // below makes an answer without "ok" fail the test.
    json answer = json::parse(result->body, nullptr, false);
    EXPECT_EQ(answer.value("ok", true), false);
  }
  // The phone number of the three refused registrations must still have no account, so their
  // refusal came before anything was stored.
  EXPECT_EQ(server.account(login("01711000010", "pass-word")).at("ok"), false);
  // The endpoint's path with the wrong method gives 405, an unknown path 404.
  EXPECT_EQ(server.client().Get("/api.php")->status, 405);
  EXPECT_EQ(server.client().Post("/other.php", "{}", "application/json")->status, 404);
}

TEST(Http, BodiesUpTo16KiBAreRead) {
  TestServer server;
  // The last size that is read and the first that is refused, one byte apart. The size is also
  // part of the phone number, so each round registers a different account.
  for (auto [size, status] : {std::pair{16384u, 200}, {16385u, 413}}) {
    SCOPED_TRACE(size);
    json request = registration("0171100" + std::to_string(size), "pass-word", "");
    // Measured with an empty name, this is the length of everything but the name. Each 'n' is
    // written to JSON unescaped and adds exactly one byte, so filling up the difference gives a
    // body of exactly `size` bytes.
    std::size_t without_name = request.dump().size();
    request["name"] = std::string(size - without_name, 'n');
    ASSERT_EQ(request.dump().size(), size);
    auto result = server.post(request.dump());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, status);
  }
}

TEST(Http, OnlyTheSitesOwnPageAndTheInstalledPageMayCallTheEndpoint) {
  TestServer server;
  struct Case {
    std::string origin;
    std::string allowed;  // Access-Control-Allow-Origin, or "" for none
    int post_status;
  };
  // The installed page opened from its files has the origin "null"; the served page the site's own.
  const Case cases[] = {
      {"null", "null", 200},
      {server.process->url(), server.process->url(), 200},
      {"https://elsewhere.example", "", 403},
      {server.process->url() + ".elsewhere.example", "", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    // This is the preflight a browser sends before a cross-origin POST of JSON. It is answered
    // with a 2xx for a foreign origin too; the refusal lies in the missing Allow-Origin header,
    // which get_header_value reports as "".
    auto result = server.client().Options("/api.php", {{"Origin", c.origin},
                                                       {"Access-Control-Request-Method", "POST"},
                                                       {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status / 100, 2);
    EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), c.allowed);
    EXPECT_EQ(result->get_header_value("Access-Control-Allow-Methods"), "POST, OPTIONS");
    EXPECT_EQ(result->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
    // The answer depends on the Origin header, so caches have to keep answers for different
    // origins apart.
    EXPECT_EQ(result->get_header_value("Vary"), "Origin");

    // The real POST is checked separately, since a client need not send a preflight or respect its
    // answer. The phone has no account, but a failed login is still status 200, so only the origin
    // decides between 200 and 403. The last origin begins with the site's own address and would
    // pass a comparison of prefixes.
    auto post = server.client().Post("/api.php", {{"Origin", c.origin}}, login("017", "x").dump(), "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, c.post_status);
    EXPECT_EQ(post->get_header_value("Access-Control-Allow-Origin"), c.allowed);
  }
}

TEST(Http, ServesTheWebApplicationWithItsOwnAddressInTheConfiguration) {
  TestServer server;
  auto index = server.client().Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, file_text(webapp_dir + "/index.html"));
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  for (const std::string file : {"app.js", "styles.css", "sw.js", "manifest.json", "assets/icon.svg"}) {
    SCOPED_TRACE(file);
    auto result = server.client().Get("/" + file);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, file_text(webapp_dir + "/" + file));
  }

  auto config = server.client().Get("/config.js");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // The shipped file with its one quoted site address exchanged, and nothing else changed.
  std::string shipped = file_text(webapp_dir + "/config.js");
  // `start` is the position just after the opening quote. The expected text is the shipped file up
  // to there, then this server's address, then the rest from the closing quote on.
  auto start = shipped.find("siteUrl = '") + std::string("siteUrl = '").size();
  std::string expected = shipped.substr(0, start) + server.process->url() + shipped.substr(shipped.find('\'', start));
  EXPECT_EQ(config->body, expected);
  // If the shipped file already held this server's address, the comparison above would prove
  // nothing.
  EXPECT_NE(config->body, shipped);

  EXPECT_EQ(server.client().Get("/missing.html")->status, 404);
  // Any 4xx will do for paths that climb out of the folder; what matters is that no file is sent.
  EXPECT_EQ(server.client().Get("/../CMakeLists.txt")->status / 100, 4);
  EXPECT_EQ(server.client().Get("/assets/../../CMakeLists.txt")->status / 100, 4);
}

TEST(Http, ThePublicAddressIsASetting) {
  TestServer server({"--public-url", "https://rent.example.com"});
  auto config = server.client().Get("/config.js");
  ASSERT_TRUE(config);
  EXPECT_NE(config->body.find("siteUrl = 'https://rent.example.com'"), std::string::npos);
  // With a public address set, the address the server really listens on must not appear anywhere
  // in the configuration.
  EXPECT_EQ(config->body.find(server.process->url()), std::string::npos);
}

TEST(Http, OnlyTheShippedFilesAreServed) {
  namespace fs = std::filesystem;
  TempFolder site;
  // Works on a copy, so that files can be added, removed and linked without touching the real web
  // application.
  fs::copy(webapp_dir, site.path() + "/webapp", fs::copy_options::recursive);
  const std::string web = site.path() + "/webapp";
  site.write("webapp/.git/config", "[remote \"origin\"]\n");
  site.write("webapp/.env", "SECRET=1\n");
  site.write("webapp/notes.txt", "not shipped\n");
  site.write("outside/secret.txt", "outside the folder\n");
  fs::remove(web + "/assets/icon.svg");
  // The link takes the name of a shipped file but points outside the folder, so checking the
  // requested name alone would not be enough to refuse it.
  fs::create_symlink(site.path() + "/outside/secret.txt", web + "/assets/icon.svg");
  TestServer server({"--webapp", web});
  auto client = server.client();
  // "%2e" is an encoded dot, so the last path is the first one in another spelling and must meet
  // the same refusal.
  for (const std::string path : {"/.git/config", "/.env", "/notes.txt", "/src/main.js", "/assets/icon.svg",
                                 "/assets/", "/outside/secret.txt", "/%2egit/config"}) {
    SCOPED_TRACE(path);
    auto result = client.Get(path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
  }
  // Shows that the 404s above come from the choice of files, not from a folder that is not served
  // at all.
  for (const std::string path : {"/", "/index.html", "/app.js", "/assets/tenant1.svg", "/manifest.json"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(client.Get(path)->status, 200);
  }
}

TEST(Http, OffersTheInstallerWhileItExists) {
  TestServer server;
  const char* path = "/downloads/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe";
  // The server starts without an installer, and the same running server must offer it once the
  // file is written.
  EXPECT_EQ(server.client().Get(path)->status, 404);

  std::string installer = "MZ";
  // The remainders run through all values from 0 to 250, including NUL, CR and LF, so the body
  // matches only if it is passed on as binary data.
  for (int i = 0; i < 100000; ++i) installer += static_cast<char>(i * 7919 % 251);
  server.folder.write("Setup.exe", installer);
  auto result = server.client().Get(path);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, installer);
  EXPECT_NE(result->get_header_value("Content-Disposition").find("TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe"),
            std::string::npos);
  // Kept in memory while unchanged; a new build of it is offered as soon as it is in place.
  std::string rebuilt = installer + "new build";
  server.folder.write("Setup.exe", rebuilt);
  EXPECT_EQ(server.client().Get(path)->body, rebuilt);
}

}  // namespace
}  // namespace tovra::testing
