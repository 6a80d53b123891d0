#pragma once
// Attempt counters in this process's memory, for a server that runs alone. Memory stays bounded:
// keys are short (callers cap what goes into them), expired windows are swept, and past
// `max_keys` a new key is refused rather than stored.
#include <mutex>
#include <unordered_map>

#include "attempt_counters.hpp"

namespace tovra::server {

class MemoryCounters : public AttemptCounters {
 public:
  explicit MemoryCounters(std::size_t max_keys = 200000) : max_keys_(max_keys) {}

  bool take(const std::string& key, int limit, std::chrono::seconds window) override;
  void give_back(const std::string& key) override;
  void forget(const std::string& key) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Window {
    Clock::time_point ends;
    int count;
  };
  void sweep(Clock::time_point now);

  std::size_t max_keys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  Clock::time_point next_sweep_{};
};

}  // namespace tovra::server
