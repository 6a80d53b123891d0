#pragma once
// Counts attempts under a key within a fixed window that starts with the first attempt. Counting
// and checking are one step, so parallel attempts can't slip past a limit.
#include <chrono>
#include <string>

namespace tovra::server {

class AttemptCounters {
 public:
  virtual ~AttemptCounters() = default;
  // Counts one attempt under `key` and gives the number counted in the current window, this one included.
  virtual long count(const std::string& key, std::chrono::seconds window) = 0;
  // Takes back the last attempt counted under `key`.
  virtual void give_back(const std::string& key) = 0;
  // Forgets every attempt under `key`.
  virtual void forget(const std::string& key) = 0;

  // Counts one attempt under `key` and tells whether it is within `limit` for the current window.
  bool take(const std::string& key, int limit, std::chrono::seconds window) { return count(key, window) <= limit; }
};

}  // namespace tovra::server
