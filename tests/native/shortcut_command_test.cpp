/*
 * Checks the PowerShell side of making a shortcut: quoting a text for a single-quoted string,
 * placing four such texts in the script, and the arguments that run it.
 */
#include "shortcut_command.hpp"

#include <gtest/gtest.h>

namespace tovra {
namespace {

// U+2018 to U+201B double like the plain quote, each with its own kind. Double quotes and `$`
// stay, as they mean nothing special inside single quotes.
TEST(QuoteForPowerShell, DoublesEveryQuoteThatEndsASingleQuotedString) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"C:\\Users\\Shop's", "C:\\Users\\Shop''s"},
      {"Shop\xE2\x80\x98s", "Shop\xE2\x80\x98\xE2\x80\x98s"},  // U+2018
      {"Shop\xE2\x80\x99s", "Shop\xE2\x80\x99\xE2\x80\x99s"},  // U+2019
      {"\xE2\x80\x9A\xE2\x80\x9B", "\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9B"},
      {"\xE2\x80\x9C\xE2\x80\x94", "\xE2\x80\x9C\xE2\x80\x94"},  // other punctuation stays
      {"A#1 (x) \xE0\xA6\x95 \"$x\"", "A#1 (x) \xE0\xA6\x95 \"$x\""},
      {"''", "''''"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteForPowerShell(c.text), c.quoted) << "text: " << c.text;
}

TEST(ShortcutScript, FillsTheTemplateInOrder) {
  // With four empty texts only the fixed script is left: 142 less two characters for each text,
  // 134.
  EXPECT_EQ(shortcutScript("", "", "", "").size(), 142u - 8u);
  // The apostrophe in the path is doubled on its way into the script.
  EXPECT_EQ(shortcutScript("C:\\Users\\Shop's\\Desktop\\Tovra House Rent Management.lnk",
                           "C:\\R\\TovraHouseRentManagement.exe", "C:\\R", "C:\\R\\TovraHouseRentManagement.exe"),
            "$W=New-Object -ComObject WScript.Shell;"
            "$S=$W.CreateShortcut('C:\\Users\\Shop''s\\Desktop\\Tovra House Rent Management.lnk');"
            "$S.TargetPath='C:\\R\\TovraHouseRentManagement.exe';$S.WorkingDirectory='C:\\R';"
            "$S.IconLocation='C:\\R\\TovraHouseRentManagement.exe,0';$S.Save()");
}

TEST(PowerShellArguments, FiveInTheirOrder) {
  const std::vector<std::string> expected = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", "script"};
  EXPECT_EQ(powerShellArguments("script"), expected);
}

}  // namespace
}  // namespace tovra
