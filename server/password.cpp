#include "password.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace tovra::server {

PasswordHasher::PasswordHasher(HashCost cost) : cost_(cost) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  std::array<unsigned char, 32> secret;
  randombytes_buf(secret.data(), secret.size());
  auto decoy = hash(std::string(reinterpret_cast<const char*>(secret.data()), secret.size()));
  if (!decoy) throw std::runtime_error("not enough memory for the chosen Argon2id cost");
  decoy_hash_ = *decoy;
}

std::optional<std::string> PasswordHasher::hash(const std::string& password) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), cost_.ops, cost_.mem_bytes,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  return std::string(out.data());
}

bool PasswordHasher::verify(const std::string& stored_hash, const std::string& password) {
  return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::outdated(const std::string& stored_hash) const {
  return crypto_pwhash_str_needs_rehash(stored_hash.c_str(), cost_.ops, cost_.mem_bytes) != 0;
}

void PasswordHasher::verify_nothing(const std::string& password) { verify(decoy_hash_, password); }

}  // namespace tovra::server
