/*
 * Hashes bytes to hex, chains each row to the one before by hashing them together, and draws
 * random session tokens.
 */
#include "digests.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace tovra::server {

std::string sha256_hex(const std::string& bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest;
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The extra byte holds the terminating NUL, which the return relies on to find the end of the
  // text.
  std::array<char, 2 * crypto_hash_sha256_BYTES + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return hex.data();
}

std::string next_chain(const std::string& previous, const std::string& device, std::int64_t seq,
                       const std::string& data_bytes) {
  return sha256_hex(previous + "|" + device + "|" + std::to_string(seq) + "|" + sha256_hex(data_bytes));
}

std::string new_session_token() {
  // Repeated calls are fine: sodium_init returns 1 once the library is set up, and only a negative
  // result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  std::array<unsigned char, 32> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::array<char, sodium_base64_ENCODED_LEN(32, variant)> text{};
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
  return text.data();
}

}  // namespace tovra::server
