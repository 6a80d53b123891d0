#pragma once
// Argon2id password hashes in libsodium's self-describing text form ("$argon2id$...").
#include <cstddef>
#include <optional>
#include <string>

namespace tovra::server {

struct HashCost {
  unsigned long long ops;
  std::size_t mem_bytes;
};

class PasswordHasher {
 public:
  // Each hash running holds `cost.mem_bytes` of memory; the callers' worker threads bound how many run at once.
  explicit PasswordHasher(HashCost cost);

  // Empty when the machine lacks the memory the cost asks for.
  std::optional<std::string> hash(const std::string& password);
  bool verify(const std::string& stored_hash, const std::string& password);
  // True when the stored hash was made with another cost than the current one.
  bool outdated(const std::string& stored_hash) const;
  // Spends the time of a real check, so an unknown phone answers as slowly as a known one.
  void verify_nothing(const std::string& password);

 private:
  HashCost cost_;
  std::string decoy_hash_;
};

}  // namespace tovra::server
