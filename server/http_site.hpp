#pragma once
// The server's routes: the account endpoint with its cross-origin rules, the web application with
// its generated configuration, and the installer download.
#include <httplib.h>

#include <string>

#include "account_api.hpp"

namespace tovra::server {

struct SiteFiles {
  std::string webapp_dir;
  std::string config_js;  // served in place of the shipped config.js
  std::string installer;
};

inline constexpr const char* installer_url = "/downloads/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe";
inline constexpr std::size_t max_body_bytes = 16 * 1024;

void add_routes(httplib::Server& server, AccountApi& api, const SiteFiles& files);

}  // namespace tovra::server
