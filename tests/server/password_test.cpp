// Password checks in this process: a wrong password takes as long for an unknown phone as for a
// known one whatever cost each stored hash was made with, and passwords are compared in Unicode
// normal form C.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>

#include "password.hpp"
#include "unicode_text.hpp"

namespace tovra::testing {
namespace {

using tovra::server::HashCost;
using tovra::server::PasswordHasher;

// Pages this thread brings into memory during `work`. At one pass, Argon2's work is the memory it
// fills, page by page; unlike time, which here swung fourfold with where the kernel and the virtual
// machine put those pages, this count does not depend on the machine.
long pages_filled(const std::function<void()>& work) {
  auto faults = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  };
  long before = faults();
  work();
  return faults() - before;
}

std::string hash_at(const std::string& password, HashCost cost) {
  char out[crypto_pwhash_STRBYTES];
  EXPECT_EQ(crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.mem_bytes,
                                  crypto_pwhash_ALG_ARGON2ID13),
            0);
  return out;
}

TEST(Password, AWrongPasswordTakesAsLongForAnUnknownPhoneAsForAKnownOneAtAnyCost) {
  ASSERT_GE(sodium_init(), 0);
  // Small pages only, so that pages count memory wherever the kernel would have used huge ones.
  ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
  // One pass each, so that the work is the memory.
  const HashCost cheap{1, 4u << 20}, dear{1, 32u << 20};
  struct Case {
    const char* what;
    HashCost current;
    HashCost stored;
  };
  const Case cases[] = {
      {"the cost was raised after the account was made", dear, cheap},
      {"the cost was lowered after the account was made", cheap, dear},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string stored = hash_at("the-right-one", c.stored);
    PasswordHasher hasher(c.current, {stored});
    long known = pages_filled([&] { EXPECT_FALSE(hasher.verify(stored, "a-wrong-one")); });
    long unknown = pages_filled([&] { hasher.verify_nothing("a-wrong-one"); });
    // Eight times the work apart before; now the same work, give or take a few pages of bookkeeping.
    EXPECT_GT(unknown, 1000);
    EXPECT_NEAR(static_cast<double>(known) / static_cast<double>(unknown), 1.0, 0.1) << known << " pages against " << unknown;
    EXPECT_TRUE(hasher.verify(stored, "the-right-one"));
  }
}

TEST(Password, TextIsTakenInNormalFormC) {
  const std::pair<std::string, std::string> cases[] = {
      {"\u09DF", "\u09AF\u09BC"},          // য়, one code point or two: its normal form is the pair
      {"\u09AF\u09BC", "\u09AF\u09BC"},
      {"e\u0301", "\u00E9"},
      {"bari-bhara 5", "bari-bhara 5"},
      {"\xff\xfe", "\xff\xfe"},            // not UTF-8: left as it came
  };
  for (const auto& [typed, normal] : cases) EXPECT_EQ(tovra::server::nfc(typed), normal) << typed;
}

}  // namespace
}  // namespace tovra::testing
