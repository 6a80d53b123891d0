#pragma once
// The web application's files, read once at start and answered from memory: no request path
// ever reaches the file system, and a file costs no disk access per request. Each file comes with
// the compressed copies the build made next to it (never compressed here, nor per request).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "content_coding.hpp"

namespace tovra::server {

// A file's bytes in one coding.
struct SiteVariant {
  std::shared_ptr<const std::string> body;
  std::string etag;  // a quoted digest of these bytes, for conditional requests
};

struct SiteFile {
  std::string content_type;
  SiteVariant identity;
  // Only copies smaller than the file that unpack to exactly its bytes.
  std::map<ContentCoding, SiteVariant> compressed;

  // The coding and the bytes to answer a request's Accept-Encoding with.
  std::pair<ContentCoding, const SiteVariant*> chosen(std::string_view accept_encoding) const;
};

class SiteFiles {
 public:
  // The `shipped` files of `folder` (paths as in packaging/payload-entries.txt; folders end with
  // "/" and are skipped), each only if it is a regular file reached through no symbolic link, with
  // its copies "<file>.gz" and "<file>.br" under the same rules. Throws when the folder has no index.html.
  static SiteFiles load(const std::string& folder, const std::vector<std::string>& shipped);

  // The file at a URL path such as "/assets/icon.svg"; "/" is index.html. Null when there is none.
  const SiteFile* find(const std::string& url_path) const;
  // Puts `body` in place of the file at `url_path`, keeping its content type; its compressed
  // copies, made from the earlier text, are dropped.
  void replace(const std::string& url_path, std::string body);
  // The copies found but not kept, one line each: stale, damaged, or no smaller than their file.
  const std::vector<std::string>& passed_over() const { return passed_over_; }

 private:
  std::unordered_map<std::string, SiteFile> files_;
  std::vector<std::string> passed_over_;
};

}  // namespace tovra::server
