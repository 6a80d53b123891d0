// Password checks in this process: a wrong password takes as long for an unknown phone as for a
// known one whatever cost each stored hash was made with, and passwords are compared in Unicode
// normal form C.
#include <gtest/gtest.h>
#include <sodium.h>
#include <time.h>

#include <algorithm>
#include <functional>

#include "password.hpp"
#include "unicode_text.hpp"

namespace tovra::testing {
namespace {

using tovra::server::HashCost;
using tovra::server::PasswordHasher;

// Processor time this thread spends on `work`: unlike the clock on the wall, other load does not change it.
double thread_seconds(const std::function<void()>& work) {
  timespec start{}, end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  work();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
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
    // The quickest of a few runs each: memory traffic of other programs slows a run, never speeds it.
    double known = 1e9, unknown = 1e9;
    for (int i = 0; i < 4; ++i) {
      known = std::min(known, thread_seconds([&] { EXPECT_FALSE(hasher.verify(stored, "a-wrong-one")); }));
      unknown = std::min(unknown, thread_seconds([&] { hasher.verify_nothing("a-wrong-one"); }));
    }
    // Eight times the work apart before; now the same work, give or take the machine's noise.
    EXPECT_GT(known / unknown, 0.5) << known << " s against " << unknown << " s";
    EXPECT_LT(known / unknown, 2.0) << known << " s against " << unknown << " s";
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
