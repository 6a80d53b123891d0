#pragma once
// Counts login attempts per phone and per client address over a sliding window and refuses
// more once either has used up its allowance. An attempt counts from the moment it starts, so
// parallel guesses can't slip past the limit; a correct password takes its attempt back.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tovra::server {

class LoginLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  LoginLimiter(int per_phone, int per_address, std::chrono::seconds window);

  // False when the phone or the address has no attempts left; otherwise counts one for each.
  bool begin(const std::string& phone, const std::string& address);
  // The attempt begun for these was a correct login: the phone starts afresh.
  void succeeded(const std::string& phone, const std::string& address);

 private:
  using Attempts = std::unordered_map<std::string, std::deque<Clock::time_point>>;

  void forget_old(Attempts& attempts, Clock::time_point now);
  std::size_t recent(Attempts& attempts, const std::string& key, Clock::time_point now);

  std::size_t per_phone_;
  std::size_t per_address_;
  Clock::duration window_;
  std::mutex mutex_;
  Attempts by_phone_;
  Attempts by_address_;
  Clock::time_point last_sweep_;
};

}  // namespace tovra::server
