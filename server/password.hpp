#pragma once
// Argon2id password hashes in libsodium's self-describing text form ("$argon2id$...").
//
// A wrong password must take as long for an unknown phone as for a known one, whatever cost each
// stored hash was made with: the stand-in check for an unknown phone runs at the highest cost in
// use, and a check against a cheaper stored hash is topped up to that cost. Hashes move to the
// current cost at their next correct login.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tovra::server {

struct HashCost {
  unsigned long long ops;
  std::size_t mem_bytes;
};

// The cost written in a stored hash; empty when it names none.
std::optional<HashCost> cost_of(const std::string& stored_hash);

class PasswordHasher {
 public:
  // Each hash running holds `cost.mem_bytes` of memory; the callers' worker threads bound how many
  // run at once. `stored_hashes` are those kept so far: the stand-in check matches the costliest.
  PasswordHasher(HashCost cost, const std::vector<std::string>& stored_hashes = {});

  // Empty when the machine lacks the memory the cost asks for.
  std::optional<std::string> hash(const std::string& password);
  // Takes the time of a check at the highest cost in use, whatever the stored hash's cost.
  bool verify(const std::string& stored_hash, const std::string& password);
  // True when the stored hash was made with another cost than the current one.
  bool outdated(const std::string& stored_hash) const;
  // Spends the time of a real check, so an unknown phone answers as slowly as a known one.
  void verify_nothing(const std::string& password);

 private:
  HashCost cost_;
  HashCost highest_;
  std::string decoy_hash_;
};

}  // namespace tovra::server
