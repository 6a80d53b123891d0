#include "site_config.hpp"

#include <cctype>
#include <vector>

namespace tovra::server {
namespace {

bool all_of(const std::string& text, int (*allowed)(int), const std::string& extra) {
  for (unsigned char c : text)
    if (!allowed(c) && extra.find(static_cast<char>(c)) == std::string::npos) return false;
  return true;
}

bool is_host(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    return all_of(host.substr(1, host.size() - 2), isxdigit, ":.");
  return !host.empty() && all_of(host, isalnum, ".-");
}

bool is_port(const std::string& port) { return !port.empty() && port.size() <= 5 && all_of(port, isdigit, ""); }

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

struct Span {
  std::size_t begin, end;  // the quoted text, quotes included
};

// Every `siteUrl = '...'` in the script: the name, blanks, "=", blanks and a single-quoted text.
std::vector<Span> site_literals(const std::string& script) {
  const std::string name = "siteUrl";
  std::vector<Span> found;
  for (auto at = script.find(name); at != std::string::npos; at = script.find(name, at + 1)) {
    auto after = at + name.size();
    if ((at > 0 && is_name_char(script[at - 1])) || (after < script.size() && is_name_char(script[after]))) continue;
    auto pos = script.find_first_not_of(" \t", after);
    if (pos == std::string::npos || script[pos] != '=' || script.compare(pos, 2, "==") == 0) continue;
    pos = script.find_first_not_of(" \t", pos + 1);
    if (pos == std::string::npos || script[pos] != '\'') continue;
    auto close = script.find_first_of("'\\\n", pos + 1);
    if (close == std::string::npos || script[close] != '\'') continue;
    found.push_back({pos, close + 1});
  }
  return found;
}

}  // namespace

bool is_site_address(const std::string& url) {
  std::string rest;
  for (const std::string scheme : {"http://", "https://"})
    if (url.rfind(scheme, 0) == 0) rest = url.substr(scheme.size());
  if (rest.empty()) return false;
  // A colon after the last closing bracket (or anywhere, without brackets) starts the port.
  auto bracket = rest.rfind(']');
  auto colon = rest.find(':', bracket == std::string::npos ? 0 : bracket);
  if (colon == std::string::npos) return is_host(rest);
  return is_host(rest.substr(0, colon)) && is_port(rest.substr(colon + 1));
}

std::optional<std::string> config_for_site(const std::string& shipped_config, const std::string& site_address) {
  // A checked address holds no quote or backslash, so it goes into the literal as it is.
  if (!is_site_address(site_address)) return std::nullopt;
  auto literals = site_literals(shipped_config);
  if (literals.size() != 1) return std::nullopt;
  std::string config = shipped_config;
  config.replace(literals[0].begin, literals[0].end - literals[0].begin, "'" + site_address + "'");
  return config;
}

}  // namespace tovra::server
