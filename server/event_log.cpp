#include "event_log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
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


std::mutex& log_mutex() {
  static std::mutex mutex;
  return mutex;
}

void write_line(const std::string& line) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(stderr, "%s %s\n", stamp, printable(line).c_str());
}

// Routine lines of the current second, and those left out of it by kind.
struct RoutineBudget {
  std::chrono::steady_clock::time_point second{};
  int written = 0;
  std::map<std::string, long> left_out;
};


// Tells what was left out, once a second has passed or before a line that is always written, so
// that the count stands before what came after it.
void flush_left_out(RoutineBudget& budget, std::chrono::steady_clock::time_point now, bool always) {
  if (!always && now - budget.second < std::chrono::seconds(1)) return;
  if (!budget.left_out.empty()) {
    std::string summary = "left out of the log since the last count:";
    for (const auto& [kind, count] : budget.left_out) summary += " " + kind + " x" + std::to_string(count) + ";";
    write_line(summary);
    budget.left_out.clear();
  }
  if (now - budget.second >= std::chrono::seconds(1)) {
    budget.second = now;
    budget.written = 0;
  }
}

RoutineBudget& routine_budget() {
  static RoutineBudget budget;
  return budget;
}

}  // namespace

void log_event(const std::string& line) {
  std::lock_guard lock(log_mutex());
  flush_left_out(routine_budget(), std::chrono::steady_clock::now(), true);
  write_line(line);
}

void log_routine(const std::string& kind, const std::string& line) {
  std::lock_guard lock(log_mutex());
  auto& budget = routine_budget();
  flush_left_out(budget, std::chrono::steady_clock::now(), false);
  if (budget.written < routine_lines_per_second) {
    ++budget.written;
    write_line(line);
    return;
  }
  // Bounded: kinds are the server's own outcome texts.
  ++budget.left_out[kind];
}

}  // namespace tovra::server
