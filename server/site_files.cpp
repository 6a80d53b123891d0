#include "site_files.hpp"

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

}  // namespace

SiteFiles SiteFiles::load(const std::string& folder) {
  if (!fs::is_regular_file(fs::path(folder) / "index.html")) throw std::runtime_error("no web application in " + folder);
  SiteFiles site;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string url_path = '/' + fs::relative(entry.path(), folder).generic_string();
    site.files_[url_path] = {read_whole(entry.path()), content_type(entry.path())};
  }
  return site;
}

const SiteFile* SiteFiles::find(const std::string& url_path) const {
  auto found = files_.find(url_path == "/" ? "/index.html" : url_path);
  return found == files_.end() ? nullptr : &found->second;
}

void SiteFiles::replace(const std::string& url_path, std::string body) { files_.at(url_path).body = std::move(body); }

}  // namespace tovra::server
