#pragma once
// The phone cases the web application's tests read too (tests/cases/phones.json).
#include <string>
#include <vector>

namespace tovra::testing {

struct PhoneCase {
  std::string typed;    // the text as sent: the case's input, or its bytes as they are
  std::string phone;    // the number as stored, when the text names one
  std::string problem;  // otherwise the refusal message the server answers with
  bool raw_bytes;       // given as bytes: no JSON text can carry them
  std::string label;    // the case as written in the file, for failure messages
};

std::vector<PhoneCase> phone_cases();

}  // namespace tovra::testing
