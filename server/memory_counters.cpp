#include "memory_counters.hpp"

namespace tovra::server {

void MemoryCounters::sweep(Clock::time_point now) {
  for (auto it = windows_.begin(); it != windows_.end();) it = it->second.ends <= now ? windows_.erase(it) : std::next(it);
}

bool MemoryCounters::take(const std::string& key, int limit, std::chrono::seconds window) {
  std::lock_guard lock(mutex_);
  auto now = Clock::now();
  // Once a second at most, and only when there is something to win.
  if (windows_.size() >= max_keys_ / 2 && now >= next_sweep_) {
    sweep(now);
    next_sweep_ = now + std::chrono::seconds(1);
  }
  auto found = windows_.find(key);
  if (found == windows_.end()) {
    if (windows_.size() >= max_keys_) return false;
    windows_.emplace(key, Window{now + window, 1});
    return 1 <= limit;
  }
  auto& counted = found->second;
  if (counted.ends <= now) counted = {now + window, 0};
  ++counted.count;
  return counted.count <= limit;
}

void MemoryCounters::give_back(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(key);
  if (found != windows_.end() && found->second.count > 0) --found->second.count;
}

void MemoryCounters::forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  windows_.erase(key);
}

}  // namespace tovra::server
