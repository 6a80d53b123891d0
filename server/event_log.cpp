#include "event_log.hpp"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace tovra::server {
namespace {

constexpr std::size_t max_line = 1000;

// A line break or a terminal escape from a request path would forge or hide log lines: every
// control character is written as \xNN, and an overlong line is cut.
std::string printable(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    if (out.size() >= max_line) {
      out += "...";
      break;
    }
    if (c < 0x20 || c == 0x7f || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void log_event(const std::string& line) {
  static std::mutex mutex;
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string text = printable(line);
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
}

}  // namespace tovra::server
