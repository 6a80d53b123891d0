#include "event_log.hpp"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace tovra::server {

void log_event(const std::string& line) {
  static std::mutex mutex;
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

}  // namespace tovra::server
