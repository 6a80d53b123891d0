/*
 * Builds an in-memory table from URL path to content type, bytes and entity tag, and answers
 * lookups from it. Loading resolves the folder, filters the shipped entries, reads each file that
 * passes, then looks for compressed neighbours and keeps one only when it is smaller and unpacks
 * to the same bytes. Lookups hand out pointers into the table, so they hold only while the table
 * lives. Choosing a variant weighs the request's accepted codings against the copies that were
 * kept.
 */
#include "site_files.hpp"

#include <sodium.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <stdexcept>

#include "compressed_copy.hpp"

namespace fs = std::filesystem;

namespace tovra::server {
namespace {

std::string content_type(const fs::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},   {".json", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml"},             {".png", "image/png"},
      {".jpg", "image/jpeg"},                {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  };
  // The match is case-sensitive and takes the last extension only: "app.min.js" is JavaScript,
  // while "logo.PNG" or a name without an extension gets the generic binary type.
  auto found = types.find(file.extension().string());
  return found == types.end() ? "application/octet-stream" : found->second;
}

std::string read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string etag_of(const std::string& body) {
  std::array<unsigned char, 16> digest{};
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                     nullptr, 0);
  // Each of the 16 digest bytes becomes two hex digits, plus one byte for the terminating zero;
  // with its quotes the tag is 34 characters.
  std::array<char, 2 * 16 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return '"' + std::string(hex.data()) + '"';
}

SiteVariant make_variant(std::string body) {
  // The digest must be taken before the body is moved into the shared pointer.
  std::string etag = etag_of(body);
  return {std::make_shared<const std::string>(std::move(body)), std::move(etag)};
}

// A regular file at `entry` under `root`, reached through no symbolic link.
bool plain_file(const fs::path& root, const std::string& entry) {
  std::error_code error;
  // Each prefix is tested in turn: "assets/icon.svg" checks "assets", then "assets/icon.svg". A
  // missing path is no regular file, so the result is false and nothing is thrown.
  bool linked = false;
  for (fs::path at = root; const auto& part : fs::path(entry)) {
    at /= part;
    linked = linked || fs::is_symlink(fs::symlink_status(at, error));
  }
  return !linked && fs::is_regular_file(fs::symlink_status(root / entry, error));
}

}  // namespace

SiteFiles SiteFiles::load(const std::string& folder, const std::vector<std::string>& shipped) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  if (!fs::is_regular_file(fs::path(folder) / "index.html")) throw std::runtime_error("no web application in " + folder);
  // Links in the folder's own path are resolved here, so a linked folder works while links below
  // it are still refused.
  const fs::path root = fs::canonical(folder);
  SiteFiles site;
  for (const auto& entry : shipped) {
    // Only what ships: never a folder, a dotfile, the sources, nor a link that could lead elsewhere.
    if (entry.empty() || entry.back() == '/' || entry.front() == '.' || entry.find("/.") != std::string::npos) continue;
    if (!plain_file(root, entry)) continue;
    fs::path file = root / entry;
    SiteFile& loaded = site.files_['/' + entry];
    loaded.content_type = content_type(file);
    loaded.identity = make_variant(read_whole(file));
    const std::string& plain = *loaded.identity.body;
    for (ContentCoding coding : {ContentCoding::gzip, ContentCoding::br}) {
      std::string copy = entry + coding_suffix(coding);
      if (!plain_file(root, copy)) continue;
      // Sizes are compared before unpacking, so that work is spent only on a copy that could be
      // kept. An empty file never keeps a copy, since no size is below zero.
      std::string packed = read_whole(root / copy);
      // Unpacked once here: a copy left from an earlier build of a file changed since would show the old file.
      if (packed.size() >= plain.size())
        site.passed_over_.push_back(copy + ": no smaller than " + entry);
      else if (unpack(coding, packed, plain.size()) != plain)
        site.passed_over_.push_back(copy + ": does not unpack to " + entry + " (made from an earlier build?)");
      else
        loaded.compressed[coding] = make_variant(std::move(packed));
    }
  }
  return site;
}

const SiteFile* SiteFiles::find(const std::string& url_path) const {
  auto found = files_.find(url_path == "/" ? "/index.html" : url_path);
  return found == files_.end() ? nullptr : &found->second;
}

void SiteFiles::replace(const std::string& url_path, std::string body) {
  // Throws for a path that was not loaded. Unlike find, it does not translate "/", so the index
  // must be named "/index.html".
  auto& file = files_.at(url_path);
  file.identity = make_variant(std::move(body));
  file.compressed.clear();
}

std::pair<ContentCoding, const SiteVariant*> SiteFile::chosen(std::string_view accept_encoding) const {
  std::array<ContentCoding, 2> kept{};
  std::size_t count = 0;
  for (const auto& entry : compressed) kept.at(count++) = entry.first;
  ContentCoding coding = choose_coding(accept_encoding, std::span(kept.data(), count));
  // The pointer leads into this object, so the choice must be used before the file is replaced.
  return {coding, coding == ContentCoding::identity ? &identity : &compressed.at(coding)};
}

}  // namespace tovra::server
