/*
 * Compares quoted arguments and composed command lines with literal strings, covering single
 * arguments first and then a program name joined with its arguments.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

namespace tovra {
namespace {

// Blanks, tabs, quotes and emptiness call for quoting. Backslashes double only before a quote, the
// closing one included: `C:\no blanks\` gains one at its end, while `C:\path\` stays bare.
TEST(QuoteArgument, QuotesOnlyWhatNeedsIt) {
  const struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\"", "\"\\\"\""},
      {"C:\\no blanks\\", "\"C:\\no blanks\\\\\""},
      {"C:\\path\\", "C:\\path\\"},
      {"a\\\\b c", "\"a\\\\b c\""},
      {"back\\\"quote", "\"back\\\\\\\"quote\""},
      {"trail \\\\", "\"trail \\\\\\\\\""},
      {"--user-data-dir=C:\\Users\\Home Office\\x", "\"--user-data-dir=C:\\Users\\Home Office\\x\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteArgument(c.argument), c.quoted) << "argument: " << c.argument;
}

TEST(ComposeCommandLine, ProgramNameIsQuotedPlainly) {
  EXPECT_EQ(composeCommandLine("powershell.exe", {"-NoProfile", "a b"}), "powershell.exe -NoProfile \"a b\"");
  EXPECT_EQ(composeCommandLine("C:\\Program Files\\x.exe", {}), "\"C:\\Program Files\\x.exe\"");
}

}  // namespace
}  // namespace tovra
