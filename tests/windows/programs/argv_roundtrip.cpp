// Composes command lines from awkward argument lists and checks that the system's own
// CommandLineToArgvW gives the same lists back. Prints "ok" or each mismatch.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "win32/text.hpp"

int main() {
  using tovra::win32::narrow;
  using tovra::win32::widen;
  // The rows cover empty arguments, embedded quotes, and backslashes before a quote or at the end.
  // "C:\trailing blank\" needs quoting for its blank, and its last backslash would then escape the
  // closing quote unless doubled. Shell characters such as %PATH% must come back unchanged, as no
  // shell takes part.
  const std::vector<std::vector<std::string>> lists = {
      {"plain", "two words", ""},
      {"say \"hi\"", "\"", "\"\""},
      {"C:\\trailing\\", "C:\\trailing blank\\", "C:\\two\\\\", "\\\\server\\share\\"},
      {"back\\\"quote", "a\\\\\"b", "tab\there", "new\nline"},
      {"--user-data-dir=C:\\Users\\Home Office\\AppData\\Local\\TovraSoft\\HouseRentManagement\\browser-profile"},
      {"$W=New-Object -ComObject WScript.Shell;$S=$W.CreateShortcut('C:\\Users\\Shop''s\\Desktop\\x.lnk');$S.Save()"},
      {"\xE0\xA6\xAC\xE0\xA6\xBE\xE0\xA6\xA1\xE0\xA6\xBC\xE0\xA6\xBF \"\xE0\xA6\x95\"", "A#1 (x)", "%PATH%", "^&|<>"},
  };
  const std::string program = "C:\\Program Files\\Some App\\app.exe";
  int failures = 0;
  for (const auto& list : lists) {
    const std::wstring line = widen(tovra::composeCommandLine(program, list));
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> back;
    // When parsing fails the list stays empty and so counts as a mismatch, because the expected
    // list holds at least the program.
    for (int i = 0; parsed != nullptr && i < count; ++i) back.push_back(narrow(parsed[i]));
    // The program comes back as the first argument, and its path has blanks, so its quoting is
    // checked too.
    std::vector<std::string> expected = {program};
    expected.insert(expected.end(), list.begin(), list.end());
    if (back != expected) {
      ++failures;
      std::printf("mismatch: %s\n", narrow(line).c_str());
    }
  }
  if (failures == 0) std::puts("ok");
  return failures == 0 ? 0 : 1;
}
