#pragma once
// SHA-256 (libsodium) as the sync data and the sessions use it, and the sessions' random tokens.
#include <cstdint>
#include <string>

namespace tovra::server {

std::string sha256_hex(const std::string& bytes);

// The chain of a stored envelope: SHA-256 hex of the UTF-8 text
// "<previous chain>|<device>|<seq>|<SHA-256 hex of the data's bytes>"; "" before the first row.
std::string next_chain(const std::string& previous, const std::string& device, std::int64_t seq,
                       const std::string& data_bytes);

// 32 random bytes, base64url without padding (43 characters).
std::string new_session_token();

}  // namespace tovra::server
