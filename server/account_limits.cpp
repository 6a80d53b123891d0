#include "account_limits.hpp"

#include <algorithm>

namespace tovra::server {
namespace {

// Each kind of key has a prefix of its own, so no phone, however typed, can name another kind's
// key; a network never holds "@", so a phone and a network part at the last one.
std::string network_key(const std::string& network) { return "login-network:" + network; }
std::string phone_key(const std::string& phone, const std::string& network) {
  return "login-phone-network:" + phone + "@" + network;
}
std::string everywhere_key(const std::string& phone) { return "login-phone:" + phone; }

}  // namespace

LoginGate AccountLimits::begin_login(const std::string& phone, const std::string& network, bool known_device) {
  // The network first: one over its allowance makes no further keys.
  if (!counters_.take(network_key(network), settings_.failures_per_address, settings_.failure_window))
    return LoginGate::network_limit;
  if (!counters_.take(phone_key(phone, network), settings_.failures_per_phone, settings_.failure_window))
    return LoginGate::network_limit;
  long everywhere = counters_.count(everywhere_key(phone), settings_.failure_window);
  long over = everywhere - settings_.failures_per_phone_everywhere;
  if (over <= 0 || known_device) return LoginGate::open;
  // One attempt per interval, the interval doubling with each attempt past the allowance: the
  // slot's window starts with the attempt it lets through and lasts that attempt's interval.
  auto spacing = std::min<long>(settings_.longest_spacing.count(), 1L << std::min<long>(over - 1, 20));
  std::string slot = "login-slot:" + phone;
  if (counters_.take(slot, 1, std::chrono::seconds(spacing))) return LoginGate::open;
  counters_.give_back(slot);
  // A refused attempt tests no password: it does not make the interval longer.
  counters_.give_back(everywhere_key(phone));
  return LoginGate::phone_spaced;
}

void AccountLimits::login_succeeded(const std::string& phone, const std::string& network) {
  counters_.forget(phone_key(phone, network));
  counters_.give_back(network_key(network));
  counters_.give_back(everywhere_key(phone));
}

RegistrationGate AccountLimits::begin_registration(const std::string& network) {
  std::string key = "register:@" + network;
  if (!counters_.take(key, settings_.registrations_per_address, settings_.registration_window))
    return RegistrationGate::network_limit;
  if (settings_.registrations_total <= 0 ||
      counters_.take("register:all", settings_.registrations_total, settings_.registration_window))
    return RegistrationGate::open;
  counters_.give_back(key);
  return RegistrationGate::total_limit;
}

}  // namespace tovra::server
