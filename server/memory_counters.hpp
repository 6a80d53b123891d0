#pragma once
// Attempt counters in this process's memory, for a server that runs alone. Memory stays bounded:
// keys are short (callers cap what goes into them), expired windows are swept, and past
// `max_keys` the oldest key is dropped to make room. Refusing new keys instead would let whoever
// fills the table refuse everyone else.
#include <list>
#include <mutex>
#include <unordered_map>

#include "attempt_counters.hpp"

namespace tovra::server {

class MemoryCounters : public AttemptCounters {
 public:
  explicit MemoryCounters(std::size_t max_keys = 200000) : max_keys_(max_keys) {}

  long count(const std::string& key, std::chrono::seconds window) override;
  void give_back(const std::string& key) override;
  void forget(const std::string& key) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Window {
    Clock::time_point ends;
    long count;
    std::list<std::string>::iterator age;  // where the key stands in `oldest_first`
  };
  void sweep(Clock::time_point now);
  void erase(std::unordered_map<std::string, Window>::iterator found);

  std::size_t max_keys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  std::list<std::string> oldest_first_;  // keys by the start of their window
  Clock::time_point next_sweep_{};
};

}  // namespace tovra::server
