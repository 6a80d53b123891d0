#pragma once
// The server's routes: the account and sync endpoints with their cross-origin rules, the web application with
// its generated configuration, and the installer download. Every answer carries the same
// protective headers.
#include <string>

#include "account_api.hpp"
#include "download_file.hpp"
#include "http_server.hpp"
#include "site_files.hpp"
#include "sync_api.hpp"

namespace tovra::server {

inline constexpr const char* installer_url = "/downloads/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe";

class Site {
 public:
  // `api` and `files` must outlive the site; the installer may appear or change while the server
  // runs. `site_address` is where the page sends its account requests, and the one web origin
  // (besides the installed page's "null") allowed to read their answers.
  Site(AccountApi& api, SyncApi& sync, const SiteFiles& files, std::string installer, const std::string& site_address);

  void handle(HttpRequest&& request, Respond respond) const;
  // The answer to a request refused before it reached `handle`.
  HttpReply error(int status, const std::string& path, const std::string& origin) const;

 private:
  HttpReply static_file(const HttpRequest& request) const;
  HttpReply installer() const;
  void protect(HttpReply& reply) const;
  // The Access-Control-Allow-Origin value for a request from `origin`, or "" when it may not read.
  std::string allowed_origin(const std::string& origin) const;
  HttpReply json_reply(const ApiReply& api, const std::string& origin) const;
  void sync(HttpRequest&& request, Respond respond) const;
  HttpReply sync_reply(const SyncReply& sync, const std::string& origin) const;

  AccountApi& api_;
  SyncApi& sync_;
  const SiteFiles& files_;
  mutable DownloadFile installer_;
  std::string site_origin_;
  std::string content_policy_;
};

}  // namespace tovra::server
