/*
 * Hashes and checks passwords while evening out the time a check takes. The constructor finds the
 * costliest setting among the current one and the stored hashes, then makes a decoy hash with it.
 * verify adds the missing work after checking a cheaper hash, and verify_nothing checks against
 * the decoy, which needs no addition.
 */
#include "password.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

namespace tovra::server {
namespace {

// Argon2's time grows with passes times memory, so the product compares costs: 2 passes over 64
// MiB equal 4 over 32 MiB.
double work(const HashCost& cost) { return static_cast<double>(cost.ops) * static_cast<double>(cost.mem_bytes); }

std::optional<unsigned long long> number_after(const std::string& text, const std::string& label) {
  auto at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  unsigned long long value = 0;
  const char* begin = text.data() + at + label.size();
  auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || end == begin) return std::nullopt;
  return value;
}

// A hash of a random secret at `cost`, to check against when there is nothing real to check.
std::optional<std::string> hash_at(const std::string& password, const HashCost& cost) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), cost.ops, cost.mem_bytes,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  return std::string(out.data());
}

std::string random_text() {
  std::array<unsigned char, 32> secret;
  randombytes_buf(secret.data(), secret.size());
  return std::string(reinterpret_cast<const char*>(secret.data()), secret.size());
}

}  // namespace

// The text is cut at the $ after the settings, so nothing in the salt or hash is read as a
// setting. Without "$m=", find gives npos and npos + 1 is 0, so a text that starts with $ is cut
// to nothing and yields no cost.
std::optional<HashCost> cost_of(const std::string& stored_hash) {
  // "$argon2id$v=19$m=65536,t=2,p=1$salt$hash": m in KiB, t passes.
  auto params = stored_hash.substr(0, stored_hash.find('$', stored_hash.find("$m=") + 1));
  auto mem_kib = number_after(params, "$m=");
  auto ops = number_after(params, ",t=");
  if (!mem_kib || !ops) return std::nullopt;
  return HashCost{*ops, static_cast<std::size_t>(*mem_kib) * 1024};
}

PasswordHasher::PasswordHasher(HashCost cost, const std::vector<std::string>& stored_hashes) : cost_(cost), highest_(cost) {
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  for (const auto& stored : stored_hashes) {
    auto used = cost_of(stored);
    if (used && work(*used) > work(highest_)) highest_ = *used;
  }
  auto decoy = hash_at(random_text(), highest_);
  if (!decoy) throw std::runtime_error("not enough memory for the chosen Argon2id cost");
  decoy_hash_ = *decoy;
}

std::optional<std::string> PasswordHasher::hash(const std::string& password) { return hash_at(password, cost_); }

bool PasswordHasher::verify(const std::string& stored_hash, const std::string& password) {
  bool right = crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
  auto used = cost_of(stored_hash);
  if (used && work(*used) < work(highest_)) {
    // Topped up with the work missing to the costliest check, so the answer's time tells nothing.
    double missing = work(highest_) - work(*used);
    // With highest_ at 2 passes over 64 MiB and the stored hash at 2 over 16 MiB, 128 - 32 = 96 is
    // missing, and 96 / 2 gives a top-up of 2 passes over 48 MiB.
    HashCost top_up{highest_.ops, static_cast<std::size_t>(missing / static_cast<double>(highest_.ops))};
    // libsodium refuses to hash with less than its minimum memory, and the top-up would then take
    // no time at all.
    top_up.mem_bytes = std::max<std::size_t>(top_up.mem_bytes, crypto_pwhash_MEMLIMIT_MIN);
    hash_at(password, top_up);
  }
  return right;
}

bool PasswordHasher::outdated(const std::string& stored_hash) const {
  return crypto_pwhash_str_needs_rehash(stored_hash.c_str(), cost_.ops, cost_.mem_bytes) != 0;
}

void PasswordHasher::verify_nothing(const std::string& password) {
  // Only the time counts: the decoy is a secret nobody knows.
  [[maybe_unused]] int never_right = crypto_pwhash_str_verify(decoy_hash_.c_str(), password.data(), password.size());
}

}  // namespace tovra::server
