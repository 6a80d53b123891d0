#include "account_limits.hpp"

namespace tovra::server {
namespace {

std::string phone_key(const std::string& phone, const std::string& address) { return "login:" + phone + "@" + address; }
std::string address_key(const std::string& address) { return "login:@" + address; }

}  // namespace

bool AccountLimits::begin_login(const std::string& phone, const std::string& address) {
  if (!counters_.take(phone_key(phone, address), settings_.failures_per_phone, settings_.failure_window)) return false;
  if (counters_.take(address_key(address), settings_.failures_per_address, settings_.failure_window)) return true;
  counters_.give_back(phone_key(phone, address));
  return false;
}

void AccountLimits::login_succeeded(const std::string& phone, const std::string& address) {
  counters_.forget(phone_key(phone, address));
  counters_.give_back(address_key(address));
}

bool AccountLimits::begin_registration(const std::string& address) {
  if (!counters_.take("register:@" + address, settings_.registrations_per_address, settings_.registration_window))
    return false;
  if (counters_.take("register:all", settings_.registrations_total, settings_.registration_window)) return true;
  counters_.give_back("register:@" + address);
  return false;
}

}  // namespace tovra::server
