#pragma once
// The web application's files, read once at start and answered from memory: no request path
// ever reaches the file system, and a file costs no disk access per request.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovra::server {

struct SiteFile {
  std::shared_ptr<const std::string> body;
  std::string content_type;
  std::string etag;  // a quoted digest of the body, for conditional requests
};

class SiteFiles {
 public:
  // The `shipped` files of `folder` (paths as in packaging/payload-entries.txt; folders end with
  // "/" and are skipped), each only if it is a regular file reached through no symbolic link.
  // Throws when the folder has no index.html.
  static SiteFiles load(const std::string& folder, const std::vector<std::string>& shipped);

  // The file at a URL path such as "/assets/icon.svg"; "/" is index.html. Null when there is none.
  const SiteFile* find(const std::string& url_path) const;
  // Puts `body` in place of the file at `url_path`, keeping its content type.
  void replace(const std::string& url_path, std::string body);

 private:
  std::unordered_map<std::string, SiteFile> files_;
};

}  // namespace tovra::server
