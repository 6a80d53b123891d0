#pragma once
// The page's configuration as this server hands it out: the shipped config.js with its one site
// address replaced by the server's own, so that file stays the only place the address is written.
#include <optional>
#include <string>

namespace tovra::server {

// Scheme "http" or "https" and a host with an optional port; no path, no closing slash.
bool is_site_address(const std::string& url);

// Empty when the file does not hold exactly one `siteUrl = '...'` literal to replace,
// or the address is not a site address.
std::optional<std::string> config_for_site(const std::string& shipped_config, const std::string& site_address);

}  // namespace tovra::server
