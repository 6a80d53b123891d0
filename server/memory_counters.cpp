/*
 * Counts attempts per key in fixed windows: a hash map finds a key's window, and a list orders the
 * keys by window start. Each map entry holds an iterator to its own list node, so both containers
 * must change together. The public methods take the mutex; sweep and erase expect it already held.
 */
#include "memory_counters.hpp"

namespace tovra::server {

void MemoryCounters::erase(std::unordered_map<std::string, Window>::iterator found) {
  // The list node goes first, because its iterator lives in the map entry that the next line
  // destroys.
  oldest_first_.erase(found->second.age);
  windows_.erase(found);
}

void MemoryCounters::sweep(Clock::time_point now) {
  for (auto it = windows_.begin(); it != windows_.end();) {
    auto next = std::next(it);
    if (it->second.ends <= now) erase(it);
    it = next;
  }
}

long MemoryCounters::count(const std::string& key, std::chrono::seconds window) {
  std::lock_guard lock(mutex_);
  auto now = Clock::now();
  // Once a second at most, and only when there is something to win.
  if (windows_.size() >= max_keys_ / 2 && now >= next_sweep_) {
    sweep(now);
    next_sweep_ = now + std::chrono::seconds(1);
  }
  auto found = windows_.find(key);
  if (found == windows_.end()) {
    while (!windows_.empty() && windows_.size() >= max_keys_) erase(windows_.find(oldest_first_.front()));
    oldest_first_.push_back(key);
    windows_.emplace(key, Window{now + window, 1, std::prev(oldest_first_.end())});
    return 1;
  }
  auto& counted = found->second;
  if (counted.ends <= now) {
    counted.ends = now + window;
    counted.count = 0;
    // splice relinks the node without invalidating counted.age, which therefore needs no update.
    oldest_first_.splice(oldest_first_.end(), oldest_first_, counted.age);
  }
  return ++counted.count;
}

void MemoryCounters::give_back(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(key);
  if (found != windows_.end() && found->second.count > 0) --found->second.count;
}

void MemoryCounters::forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(key);
  if (found != windows_.end()) erase(found);
}

}  // namespace tovra::server
