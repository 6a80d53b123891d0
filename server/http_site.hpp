#pragma once
// The server's routes: the account endpoint with its cross-origin rules, the web application with
// its generated configuration, and the installer download. Every answer carries the same
// protective headers.
#include <string>

#include "account_api.hpp"
#include "http_server.hpp"
#include "site_files.hpp"

namespace tovra::server {

inline constexpr const char* installer_url = "/downloads/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe";

class Site {
 public:
  // `api` and `files` must outlive the site; the installer is read at each download, so it may
  // appear or change while the server runs. `site_address` is where the page sends its account requests.
  Site(AccountApi& api, const SiteFiles& files, std::string installer, const std::string& site_address);

  void handle(HttpRequest&& request, Respond respond) const;
  // The answer to a request refused before it reached `handle`.
  HttpReply error(int status, const std::string& path) const;

 private:
  HttpReply static_file(const HttpRequest& request) const;
  HttpReply installer() const;
  void protect(HttpReply& reply) const;

  AccountApi& api_;
  const SiteFiles& files_;
  std::string installer_;
  std::string content_policy_;
};

}  // namespace tovra::server
