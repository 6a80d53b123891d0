#pragma once
// How often one may try. Failed logins are counted per phone from one client address, so a
// stranger guessing elsewhere never locks the owner out, and per address over all phones.
// Registrations are counted per address and in total: each costs a slow hash, and the answer
// "already registered" tells whether a number has an account.
#include <chrono>
#include <string>

#include "attempt_counters.hpp"

namespace tovra::server {

struct LimitSettings {
  int failures_per_phone = 10;
  int failures_per_address = 30;
  std::chrono::seconds failure_window{15 * 60};
  int registrations_per_address = 10;
  int registrations_total = 600;
  std::chrono::seconds registration_window{60 * 60};
};

class AccountLimits {
 public:
  AccountLimits(AttemptCounters& counters, LimitSettings settings) : counters_(counters), settings_(settings) {}

  // False when the phone from this address, or the address, has no attempts left; otherwise
  // counts one for each. An attempt counts from the moment it starts.
  bool begin_login(const std::string& phone, const std::string& address);
  // The attempt begun for these was a correct login: it is taken back and the phone starts afresh there.
  void login_succeeded(const std::string& phone, const std::string& address);
  bool begin_registration(const std::string& address);

 private:
  AttemptCounters& counters_;
  LimitSettings settings_;
};

}  // namespace tovra::server
