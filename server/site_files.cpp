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

SiteFiles SiteFiles::load(const std::string& folder) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  if (!fs::is_regular_file(fs::path(folder) / "index.html")) throw std::runtime_error("no web application in " + folder);
  SiteFiles site;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string url_path = '/' + fs::relative(entry.path(), folder).generic_string();
    site.files_[url_path] = make_file(read_whole(entry.path()), content_type(entry.path()));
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
