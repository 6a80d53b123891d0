// The web application's compressed copies: chosen by Accept-Encoding (any bytes of it), each with its
// own tag and revalidated on its own, unpacking to exactly the file; copies that do not match their
// file, and the configuration rewritten at start, go out uncompressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

#include "compressed_copy.hpp"
#include "raw_connection.hpp"
#include "server_process.hpp"

namespace tovra::testing {
namespace {

using server::ContentCoding;

// Reads in binary, so the bytes compare exactly with a response body. A file that cannot be opened
// gives an empty string and no error.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A status of 0 means that no complete response head arrived. The multimap keeps repeated headers
// apart, so a test can check that one was sent exactly once.
struct Answer {
  int status = 0;
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;

  // An absent header and an empty one both give ""; count() tells them apart.
  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
  }
  std::size_t count(const std::string& name) const { return headers.count(name); }
  // What the body holds once its Content-Encoding is undone; nothing when it does not unpack.
  std::optional<std::string> unpacked() const {
    std::string coding = header("content-encoding");
    if (coding.empty()) return body;
    // Anything other than "br" is unpacked as gzip, so an unexpected coding shows up as a body
    // that does not unpack. The last argument caps the result at 16 MiB.
    return server::unpack(coding == "br" ? ContentCoding::br : ContentCoding::gzip, body, 16 * 1024 * 1024);
  }
};

// One request on a connection of its own, with exactly these header lines, read to the server's close.
Answer fetch(const TestServer& server, const std::string& path, const std::vector<std::string>& header_lines,
             const std::string& method = "GET") {
  RawConnection connection(server.process->url());
  // Asking the server to close the connection is what lets receive() read to the end without
  // working out the body's length.
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  // The lines go out byte for byte, which allows repeated headers and bytes that an HTTP client
  // library might reject or tidy.
  for (const auto& line : header_lines) request += line + "\r\n";
  connection.send(request + "\r\n");
  std::string bytes = connection.receive();
  Answer answer;
  auto head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string::npos) return answer;
  // In "HTTP/1.1 200 OK" the status code takes the three characters from position 9.
  answer.status = std::stoi(bytes.substr(9, 3));
  // Starts behind the status line. The last header's line break is the first half of the blank
  // line at head_end, so stepping over it moves past head_end and ends the loop.
  for (auto at = bytes.find("\r\n") + 2; at < head_end;) {
    auto end = bytes.find("\r\n", at);
    std::string line = bytes.substr(at, end - at);
    auto colon = line.find(':');
    std::string name = line.substr(0, colon);
    // Header names have no fixed case, so they are lowered once here and looked up in lower case.
    // The cast to unsigned char matters because tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    answer.headers.emplace(name, line.substr(line.find_first_not_of(' ', colon + 1)));
    at = end + 2;
  }
  // Skips the four bytes of the blank line. The body is kept as it was sent, still compressed if
  // the server compressed it.
  answer.body = bytes.substr(head_end + 4);
  return answer;
}

std::string accepting(const std::string& value) { return "Accept-Encoding: " + value; }

// A response without Content-Encoding counts as "identity", so it can be compared with the names
// used in the tables.
std::string coding_of(const Answer& answer) {
  std::string coding = answer.header("content-encoding");
  return coding.empty() ? "identity" : coding;
}

// The served text files, by URL path and the file they come from.
const std::vector<std::pair<std::string, std::string>> text_files = {
    {"/", "index.html"},         {"/app.js", "app.js"},       {"/sw.js", "sw.js"},
    {"/styles.css", "styles.css"}, {"/manifest.json", "manifest.json"}, {"/assets/icon.svg", "assets/icon.svg"}};

TEST(CompressedFiles, AcceptEncodingChoosesTheCoding) {
  TestServer server;
  const std::string app = file_text(webapp_dir + "/app.js");
  struct Case {
    std::vector<std::string> values;  // one Accept-Encoding line each; none for no header
    std::string coding;
  };
  // The highest weight wins, and br wins a tie. A star stands for codings not named, so "*,
  // br;q=0" leaves gzip. Identity beats a compressed coding only when it is named with more
  // weight: "br;q=0.001" still gives br, but "br;q=0.5, identity" gives identity. It also remains
  // the answer when nothing else is acceptable, even with "identity;q=0". Where br is listed
  // twice, the refusal counts. Several header lines are read as one list, and a weight may have at
  // most three decimals.
  const Case cases[] = {
      {{}, "identity"},
      {{""}, "identity"},
      {{"gzip"}, "gzip"},
      {{"br"}, "br"},
      {{"gzip, deflate, br, zstd"}, "br"},
      {{"GZIP"}, "gzip"},
      {{"Br"}, "br"},
      {{"x-gzip"}, "gzip"},
      {{"deflate, compress, zstd"}, "identity"},
      {{"identity"}, "identity"},
      {{"*"}, "br"},
      {{"*;q=0"}, "identity"},
      {{"*, br;q=0"}, "gzip"},
      {{"br;q=0, gzip"}, "gzip"},
      {{"gzip;q=0, br;q=0"}, "identity"},
      {{"identity;q=0"}, "identity"},
      {{"br;q=0.5, gzip;q=0.8"}, "gzip"},
      {{"br;q=0.8, gzip;q=0.8"}, "br"},
      {{"br;q=0.5, identity"}, "identity"},
      {{"br;q=0.001"}, "br"},
      {{"br, br;q=0, gzip;q=0.1"}, "gzip"},
      {{"br;q=0.1", "gzip;q=0.2"}, "gzip"},
      {{" br ; Q = 0.9 ,gzip;q=1.000"}, "gzip"},
      {{"gzip;level=9"}, "gzip"},
      // Weights that are no weights: the element is passed over.
      {{"br;q=2, gzip;q=0.5"}, "gzip"},
      {{"br;q=-1"}, "identity"},
      {{"br;q=abc, gzip"}, "gzip"},
      {{"br;q=0.0001, gzip"}, "gzip"},
      {{"br;q=1.5"}, "identity"},
      {{"br;q="}, "identity"},
      {{"b r, g zip, brr, gzipx"}, "identity"},
      {{";;;,,,;q=1,=,q=0"}, "identity"},
      {{"\xff\xfe;q=\x80, gzip"}, "gzip"},
      {{std::string(12000, ',') + "br"}, "br"},
      {{std::string(6000, ';') + ", gzip"}, "gzip"},
  };
  std::map<std::string, std::string> tags;  // by coding
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.empty() ? "(none)" : c.values.front().substr(0, 60));
    std::vector<std::string> lines;
    for (const auto& value : c.values) lines.push_back(accepting(value));
    Answer answer = fetch(server, "/app.js", lines);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(coding_of(answer), c.coding);
    // Whatever the coding, undoing it must give the file on disk exactly.
    EXPECT_EQ(answer.unpacked(), app);
    // Sent with the uncompressed answer too, because a cache that stored it must know that another
    // Accept-Encoding could get other bytes.
    EXPECT_EQ(answer.count("vary"), 1u);
    EXPECT_EQ(answer.header("vary"), "Accept-Encoding");
    EXPECT_EQ(answer.header("cache-control"), "no-cache");
    // emplace keeps the first tag seen for a coding and later calls leave it alone. Each following
    // answer in that coding is compared with it, so the tag depends on the bytes sent and not on
    // how the header was written.
    auto [known, added] = tags.emplace(c.coding, answer.header("etag"));
    EXPECT_EQ(known->second, answer.header("etag"));
    if (c.coding != "identity") EXPECT_LT(answer.body.size(), app.size());
  }
  // Different bytes, different tags.
  ASSERT_EQ(tags.size(), 3u);
  // The size check before this matters, as [] on a missing key would add an empty tag and compare
  // that.
  EXPECT_NE(tags["identity"], tags["gzip"]);
  EXPECT_NE(tags["identity"], tags["br"]);
  EXPECT_NE(tags["gzip"], tags["br"]);
}

TEST(CompressedFiles, AnyBytesInTheHeaderGetAWholeFileInACodingItNamed) {
  TestServer server;
  const std::string app = file_text(webapp_dir + "/app.js");
  // Delimiters, digits, known names in mixed case and bytes above 0x7F, so that random joining
  // yields nearly valid headers more often than random bytes would.
  const std::string pieces[] = {",", ";", "=", "q", ".", " ", "\t", "0", "1", "5", "9", "*", "br", "gzip", "x-gzip",
                                "identity", "BR", "Q", "\x80", "\xff", "q=", "0.", "-", "\"", "deflate"};
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing round
  // comes back on the next run.
  std::mt19937 random(20250101);
  for (int round = 0; round < 150; ++round) {
    std::string value;
    // Between 0 and 39 pieces, with 3000 more in every tenth round to cover very long headers.
    std::size_t length = random() % 40 + (round % 10 == 0 ? 3000 : 0);
    for (std::size_t i = 0; i < length; ++i) value += pieces[random() % std::size(pieces)];
    SCOPED_TRACE(value.substr(0, 120));
    Answer answer = fetch(server, "/app.js", {accepting(value)});
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.unpacked(), app);
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string coding = coding_of(answer);
    // Checks only that the coding was named or covered by a star, not that its weight was the
    // best; the table in the test above covers the choice itself. The header is lowered first
    // because "BR" is among the pieces.
    if (coding != "identity") EXPECT_TRUE(lower.find(coding) != std::string::npos || lower.find('*') != std::string::npos);
  }
}

TEST(CompressedFiles, EachVariantRevalidatesOnItsOwnAndHeadMatchesGet) {
  TestServer server;
  for (const auto& [path, file] : text_files) {
    const std::string text = file_text(webapp_dir + "/" + file);
    std::map<std::string, std::string> tags;
    for (const std::string coding : {"identity", "gzip", "br"}) {
      SCOPED_TRACE(path + " in " + coding);
      std::vector<std::string> asking = {accepting(coding)};
      Answer got = fetch(server, path, asking);
      ASSERT_EQ(got.status, 200);
      EXPECT_EQ(coding_of(got), coding);
      EXPECT_EQ(got.unpacked(), text);
      EXPECT_EQ(got.header("vary"), "Accept-Encoding");
      std::string tag = got.header("etag");
      tags[coding] = tag;

      Answer head = fetch(server, path, asking, "HEAD");
      EXPECT_EQ(head.status, 200);
      EXPECT_TRUE(head.body.empty());
      // The whole header sets are compared, so HEAD must choose the same coding, tag and length as
      // GET.
      EXPECT_EQ(head.headers, got.headers);
      // The length is that of the body as sent, so for a compressed variant it is the compressed
      // size.
      EXPECT_EQ(head.header("content-length"), std::to_string(got.body.size()));

      Answer fresh = fetch(server, path, {accepting(coding), "If-None-Match: " + tag});
      EXPECT_EQ(fresh.status, 304);
      EXPECT_TRUE(fresh.body.empty());
      // A 304 repeats the tag and Vary, so a cache can tell which of its stored variants is still
      // good.
      EXPECT_EQ(fresh.header("etag"), tag);
      EXPECT_EQ(fresh.header("vary"), "Accept-Encoding");
      // If-None-Match uses HTTP's weak comparison, in which the W/ prefix makes no difference.
      EXPECT_EQ(fetch(server, path, {accepting(coding), "If-None-Match: W/" + tag}).status, 304);

      // Ranges are never read: a compressed answer is whole, as any other.
      Answer ranged = fetch(server, path, {accepting(coding), "Range: bytes=0-9"});
      EXPECT_EQ(ranged.status, 200);
      // Compares the raw bodies, not the unpacked ones, so the coding must be the same as well.
      EXPECT_EQ(ranged.body, got.body);
    }
    // A tag kept from another coding names other bytes: the whole answer comes.
    for (const auto& [coding, tag] : tags)
      for (const auto& [other, other_tag] : tags)
        if (coding != other) {
          SCOPED_TRACE(path + ": " + coding + " asked with the tag of " + other);
          // Three codings give six such pairs for each file. A 304 here would let a client keep
          // bytes in a coding it did not ask for this time.
          EXPECT_EQ(fetch(server, path, {accepting(coding), "If-None-Match: " + other_tag}).status, 200);
        }
  }
}

TEST(CompressedFiles, TheConfigurationGoesOutAsItsRewrittenTextOnly) {
  TestServer server({"--public-url", "https://rent.example.com"});
  // The shipped text with its one site address exchanged.
  std::string expected = file_text(webapp_dir + "/config.js");
  // The quotes belong to the searched text, so the whole string literal is exchanged and not an
  // address inside a longer one.
  const std::string vendor = "'https://tovrasoft.example'";
  // Must hold before the replacement, because replace() throws when find() has found nothing.
  ASSERT_NE(expected.find(vendor), std::string::npos);
  expected.replace(expected.find(vendor), vendor.size(), "'https://rent.example.com'");
  // Both copies are there on disk, so the uncompressed answers below come from the server's choice
  // and not from missing files. The copies hold the shipped text, which is no longer the text
  // served.
  ASSERT_TRUE(std::filesystem::exists(webapp_dir + "/config.js.br"));
  ASSERT_TRUE(std::filesystem::exists(webapp_dir + "/config.js.gz"));
  std::string tag;
  for (const std::string value : {"br", "gzip", "gzip, deflate, br", "identity"}) {
    SCOPED_TRACE(value);
    Answer config = fetch(server, "/config.js", {accepting(value)});
    ASSERT_EQ(config.status, 200);
    EXPECT_EQ(config.count("content-encoding"), 0u);
    // The answer is the same for every Accept-Encoding, so there is nothing to vary on.
    EXPECT_EQ(config.count("vary"), 0u);
    EXPECT_EQ(config.body, expected);
    // The first round's tag becomes the reference, and the other header values must get the same
    // one.
    if (tag.empty()) tag = config.header("etag");
    EXPECT_EQ(config.header("etag"), tag);
  }
}

TEST(CompressedFiles, CopiesThatDoNotMatchTheirFileAreNotServed) {
  namespace fs = std::filesystem;
  TempFolder site;
  const std::string web = site.path() + "/webapp";
  // The damage is done to a private copy of the web application, so the other tests keep their
  // files intact.
  fs::copy(webapp_dir, web, fs::copy_options::recursive);
  // A copy left from another file, a damaged one, one no smaller than its file, and a link.
  fs::copy_file(web + "/sw.js.gz", web + "/app.js.gz", fs::copy_options::overwrite_existing);
  std::string brotli = file_text(web + "/app.js.br");
  // Half of a Brotli stream starts well and never finishes, so it can be found out only by
  // unpacking it to the end.
  site.write("webapp/app.js.br", brotli.substr(0, brotli.size() / 2));
  site.write("webapp/styles.css.br", std::string(50000, 'x'));
  // The old copy has to go first, as create_symlink fails when the path already exists.
  fs::remove(web + "/index.html.gz");
  fs::create_symlink(web + "/styles.css.gz", web + "/index.html.gz");
  // Started only after the folder is in its damaged state, so the server never sees the good
  // copies.
  TestServer server({"--webapp", web});

  const std::string app = file_text(web + "/app.js");
  Answer whole = fetch(server, "/app.js", {accepting("br, gzip")});
  // Both copies of this file are bad, so the plain file goes out although the client takes either
  // coding.
  EXPECT_EQ(coding_of(whole), "identity");
  EXPECT_EQ(whole.body, app);
  // With no copy left to choose, the answer no longer depends on the header.
  EXPECT_EQ(whole.count("vary"), 0u);
  // Copies are judged one by one: the bad Brotli copy is passed over and the good gzip copy of the
  // same file still serves.
  EXPECT_EQ(coding_of(fetch(server, "/styles.css", {accepting("br, gzip")})), "gzip");
  // The link is not served as a copy, while the Brotli copy of the same page, left as it was,
  // still is.
  EXPECT_EQ(coding_of(fetch(server, "/", {accepting("gzip")})), "identity");
  EXPECT_EQ(coding_of(fetch(server, "/", {accepting("br")})), "br");
  // The copies are no addresses of their own.
  for (const std::string path : {"/app.js.gz", "/sw.js.br", "/index.html.br"})
    EXPECT_EQ(fetch(server, path, {accepting("br, gzip")}).status, 404) << path;
  // A copy passed over is named in the server's output, since a visitor would notice only a larger
  // download. The output is printed on failure, to show what was logged instead.
  std::string output = server.process->output();
  for (const std::string copy : {"app.js.gz", "app.js.br", "styles.css.br"})
    EXPECT_NE(output.find("compressed copy not served: " + copy), std::string::npos) << copy << "\n" << output;
}

}  // namespace
}  // namespace tovra::testing
