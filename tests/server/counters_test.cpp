// The in-memory counters on their own: a full table makes room by dropping its oldest keys, so
// whoever fills it cannot refuse everyone else.
#include <gtest/gtest.h>

#include "memory_counters.hpp"

namespace tovra::testing {
namespace {

using tovra::server::MemoryCounters;
using namespace std::chrono_literals;

TEST(MemoryCounters, AFullTableDropsItsOldestKeysAndKeepsCounting) {
  MemoryCounters counters(100);
  ASSERT_TRUE(counters.take("owner", 2, 900s));
  ASSERT_TRUE(counters.take("owner", 2, 900s));
  ASSERT_FALSE(counters.take("owner", 2, 900s));
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(counters.take("flood-" + std::to_string(i), 1, 900s)) << i;
  // New keys are still counted, and counted right.
  EXPECT_TRUE(counters.take("newcomer", 1, 900s));
  EXPECT_FALSE(counters.take("newcomer", 1, 900s));
  // The oldest went to make room; the newest stayed.
  EXPECT_EQ(counters.count("flood-999", 900s), 2);
  EXPECT_EQ(counters.count("owner", 900s), 1);
}

TEST(MemoryCounters, AWindowStartsWithItsFirstAttemptAndGivingBackUndoesOne) {
  MemoryCounters counters;
  EXPECT_EQ(counters.count("k", 1s), 1);
  EXPECT_EQ(counters.count("k", 1s), 2);
  counters.give_back("k");
  EXPECT_EQ(counters.count("k", 1s), 2);
  counters.forget("k");
  EXPECT_EQ(counters.count("k", 1s), 1);
}

}  // namespace
}  // namespace tovra::testing
