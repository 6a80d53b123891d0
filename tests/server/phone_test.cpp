// The server reads a typed mobile number as the web application does: both are tested on the cases
// of tests/cases/phones.json.
#include <gtest/gtest.h>

#include "phone.hpp"
#include "phone_cases.hpp"

namespace tovra::testing {
namespace {

TEST(PhoneCases, TheServerReadsEveryCaseAsThePageDoes) {
  const auto cases = phone_cases();
  ASSERT_GT(cases.size(), 50u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto reading = tovra::server::normalise_phone(c.typed);
    EXPECT_EQ(reading.phone, c.phone);
    EXPECT_STREQ(reading.problem ? reading.problem : "", c.problem.c_str());
  }
}

}  // namespace
}  // namespace tovra::testing
