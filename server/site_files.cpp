#include "site_files.hpp"

#include <sodium.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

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
  std::array<char, 2 * 16 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return '"' + std::string(hex.data()) + '"';
}

SiteFile make_file(std::string body, std::string content_type) {
  std::string etag = etag_of(body);
  return {std::make_shared<const std::string>(std::move(body)), std::move(content_type), std::move(etag)};
}

}  // namespace

SiteFiles SiteFiles::load(const std::string& folder, const std::vector<std::string>& shipped) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  if (!fs::is_regular_file(fs::path(folder) / "index.html")) throw std::runtime_error("no web application in " + folder);
  const fs::path root = fs::canonical(folder);
  SiteFiles site;
  for (const auto& entry : shipped) {
    // Only what ships: never a folder, a dotfile, the sources, nor a link that could lead elsewhere.
    if (entry.empty() || entry.back() == '/' || entry.front() == '.' || entry.find("/.") != std::string::npos) continue;
    fs::path file = root / entry;
    std::error_code error;
    bool linked = false;
    for (fs::path at = root; const auto& part : fs::path(entry)) {
      at /= part;
      linked = linked || fs::is_symlink(fs::symlink_status(at, error));
    }
    if (linked || !fs::is_regular_file(fs::symlink_status(file, error))) continue;
    site.files_['/' + entry] = make_file(read_whole(file), content_type(file));
  }
  return site;
}

const SiteFile* SiteFiles::find(const std::string& url_path) const {
  auto found = files_.find(url_path == "/" ? "/index.html" : url_path);
  return found == files_.end() ? nullptr : &found->second;
}

void SiteFiles::replace(const std::string& url_path, std::string body) {
  auto& file = files_.at(url_path);
  file = make_file(std::move(body), file.content_type);
}

}  // namespace tovra::server
