/*
 * Keeps attempt times in two maps, by phone and by address, under one mutex. `begin` drops expired
 * times, checks both allowances and records the attempt; `succeeded` belongs after a `begin` that
 * returned true. Times are read under the lock from a steady clock, so each deque stays oldest
 * first and expiry only looks at the front.
 */
#include "login_limiter.hpp"

#include <algorithm>

namespace tovra::server {

LoginLimiter::LoginLimiter(int per_phone, int per_address, std::chrono::seconds window)
    : per_phone_(static_cast<std::size_t>(per_phone)),
      per_address_(static_cast<std::size_t>(per_address)),
      window_(window),
      last_sweep_(Clock::now()) {}

void LoginLimiter::forget_old(Attempts& attempts, Clock::time_point now) {
  for (auto it = attempts.begin(); it != attempts.end();) {
    auto& times = it->second;
    while (!times.empty() && now - times.front() >= window_) times.pop_front();
    it = times.empty() ? attempts.erase(it) : std::next(it);
  }
}

std::size_t LoginLimiter::recent(Attempts& attempts, const std::string& key, Clock::time_point now) {
  auto found = attempts.find(key);
  if (found == attempts.end()) return 0;
  auto& times = found->second;
  while (!times.empty() && now - times.front() >= window_) times.pop_front();
  return times.size();
}

bool LoginLimiter::begin(const std::string& phone, const std::string& address) {
  std::lock_guard lock(mutex_);
  auto now = Clock::now();
  // Keys nobody uses any more would otherwise pile up; one pass per window keeps memory bounded.
  if (now - last_sweep_ >= window_) {
    forget_old(by_phone_, now);
    forget_old(by_address_, now);
    last_sweep_ = now;
  }
  // With an allowance of 5, the sixth attempt within the window finds 5 and is refused. Nothing is
  // recorded for it, so retrying does not prolong the wait.
  if (recent(by_phone_, phone, now) >= per_phone_ || recent(by_address_, address, now) >= per_address_) return false;
  by_phone_[phone].push_back(now);
  by_address_[address].push_back(now);
  return true;
}

void LoginLimiter::succeeded(const std::string& phone, const std::string& address) {
  std::lock_guard lock(mutex_);
  // The phone's whole history goes, but the address loses one entry, so its attempts on other
  // phones still count.
  by_phone_.erase(phone);
  auto found = by_address_.find(address);
  if (found != by_address_.end() && !found->second.empty()) found->second.pop_back();
}

}  // namespace tovra::server
