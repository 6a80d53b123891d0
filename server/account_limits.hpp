#pragma once
// How often one may try. A client is counted by its network (client_prefix: an IPv4 address, an
// IPv6 /64), never by whatever text it sends. Failed logins are counted per phone from one
// network, so a stranger guessing elsewhere never locks the owner out, and per network over all
// phones. A phone guessed at from many networks is slowed down, not locked: past a number of
// failures from everywhere, it gets one attempt per interval that grows with the failures, except
// from a device that has logged in to it before. Registrations are counted per network and, when
// an operator asks for it, in total.
#include <chrono>
#include <string>

#include "attempt_counters.hpp"

namespace tovra::server {

struct LimitSettings {
  int failures_per_phone = 10;
  int failures_per_address = 30;
  std::chrono::seconds failure_window{15 * 60};
  // Failures of one phone from every network together before its attempts are spaced out.
  int failures_per_phone_everywhere = 20;
  std::chrono::seconds longest_spacing{60};
  int registrations_per_address = 10;
  int registrations_total = 0;  // 0: no total
  std::chrono::seconds registration_window{60 * 60};
};

enum class LoginGate { open, network_limit, phone_spaced };
enum class RegistrationGate { open, network_limit, total_limit };

class AccountLimits {
 public:
  AccountLimits(AttemptCounters& counters, LimitSettings settings) : counters_(counters), settings_(settings) {}

  // Counts the attempt for the network, for the phone from there, and for the phone everywhere;
  // `known_device` skips the spacing a phone guessed at from everywhere gets.
  LoginGate begin_login(const std::string& phone, const std::string& network, bool known_device);
  // The attempt begun for these was a correct login: it is taken back and the phone starts afresh there.
  void login_succeeded(const std::string& phone, const std::string& network);
  RegistrationGate begin_registration(const std::string& network);

  const LimitSettings& settings() const { return settings_; }

 private:
  AttemptCounters& counters_;
  LimitSettings settings_;
};

}  // namespace tovra::server
