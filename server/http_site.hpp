#pragma once
// The server's routes: the account endpoint with its cross-origin rules, the web application with
// its generated configuration, and the installer download.
#include <httplib.h>

#include <string>

#include "account_api.hpp"
#include "site_files.hpp"

namespace tovra::server {

inline constexpr const char* installer_url = "/downloads/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe";
inline constexpr std::size_t max_body_bytes = 16 * 1024;

// `site` and `api` must outlive the server; the installer is read at each download, so it may
// appear or change while the server runs.
void add_routes(httplib::Server& server, AccountApi& api, const SiteFiles& site, const std::string& installer);

}  // namespace tovra::server
