#pragma once
// The web application's files, read once at start and answered from memory: no request path
// ever reaches the file system, and a file costs no disk access per request.
#include <memory>
#include <string>
#include <unordered_map>

namespace tovra::server {

struct SiteFile {
  std::shared_ptr<const std::string> body;
  std::string content_type;
  std::string etag;  // a quoted digest of the body, for conditional requests
};

class SiteFiles {
 public:
  // Every regular file below `folder`; throws when the folder has no index.html.
  static SiteFiles load(const std::string& folder);

  // The file at a URL path such as "/assets/icon.svg"; "/" is index.html. Null when there is none.
  const SiteFile* find(const std::string& url_path) const;
  // Puts `body` in place of the file at `url_path`, keeping its content type.
  void replace(const std::string& url_path, std::string body);

 private:
  std::unordered_map<std::string, SiteFile> files_;
};

}  // namespace tovra::server
