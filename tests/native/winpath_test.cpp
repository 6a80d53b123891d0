/*
 * Checks the Windows path rules as plain text operations: cleaning, joining, taking the parent and
 * judging archive entry names. They touch no disk. The last test runs names through cleanPath
 * before judging them, the order the check depends on.
 */
#include "winpath.hpp"

#include <gtest/gtest.h>

namespace tovra {
namespace {

struct CleanCase {
  const char* input;
  const char* cleaned;
};

// Climbing above a root is dropped, so `C:\a\..\..\b` gives `C:\b`, but a relative path keeps what
// it cannot resolve: `a/../../x.txt` gives `..\x.txt`. `a/../c:x` gains a leading `.\` so that its
// rest does not turn into a drive path.
TEST(CleanPath, FollowsTheWindowsLexicalRules) {
  const CleanCase cases[] = {
      {"", "."},
      {".", "."},
      {"a/b", "a\\b"},
      {"a\\\\b//c", "a\\b\\c"},
      {"a/./b/", "a\\b"},
      {"a//b/./c.txt", "a\\b\\c.txt"},
      {"a/../b.txt", "b.txt"},
      {"a/../../x.txt", "..\\x.txt"},
      {"../x.txt", "..\\x.txt"},
      {"..\\x.txt", "..\\x.txt"},
      {"..", ".."},
      {"../..", "..\\.."},
      {"...", "..."},
      {"..data/x", "..data\\x"},
      {"/x.txt", "\\x.txt"},
      {"/../x.txt", "\\x.txt"},
      {"/", "\\"},
      {"a/..", "."},
      {"C:/x.txt", "C:\\x.txt"},
      {"C:x.txt", "C:x.txt"},
      {"C:\\a\\..\\..\\b", "C:\\b"},
      {"//server/share/x.txt", "\\\\server\\share\\x.txt"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"//?/C:/x", "\\\\?\\C:\\x"},
      {"\\\\.\\pipe\\x", "\\\\.\\pipe\\x"},
      {"a/../c:x", ".\\c:x"},
      {"C:\\Users\\Home Office\\AppData\\Local\\", "C:\\Users\\Home Office\\AppData\\Local"},
  };
  for (const CleanCase& c : cases) EXPECT_EQ(cleanPath(c.input), c.cleaned) << "input: " << c.input;
}

// An empty first element adds no separator, which keeps the result relative.
TEST(JoinPath, SkipsEmptyElementsAndCleans) {
  EXPECT_EQ(joinPath({"C:\\Users\\u\\AppData\\Local", "TovraSoft", "HouseRentManagement"}),
            "C:\\Users\\u\\AppData\\Local\\TovraSoft\\HouseRentManagement");
  EXPECT_EQ(joinPath({"", "TovraSoft", "HouseRentManagement"}), "TovraSoft\\HouseRentManagement");
  EXPECT_EQ(joinPath({"C:\\dest\\", "\\x.txt"}), "C:\\dest\\x.txt");
  EXPECT_EQ(joinPath({"C:\\dest", "a\\..\\b.txt"}), "C:\\dest\\b.txt");
  EXPECT_EQ(joinPath({"", "Microsoft", "Edge", "Application", "msedge.exe"}),
            "Microsoft\\Edge\\Application\\msedge.exe");
}

// A bare name has the current folder as its parent, and the root is kept whole.
TEST(ParentFolder, DropsTheLastElement) {
  EXPECT_EQ(parentFolder("C:\\Root\\TovraHouseRentManagement.exe"), "C:\\Root");
  EXPECT_EQ(parentFolder("program.exe"), ".");
  EXPECT_EQ(parentFolder("\\x"), "\\");
}

// The cleaned name decides: `a/../b.txt` stays inside and passes, while any cleaned name that
// begins with two dots is refused, `..data/x` included. Explicit lengths keep the zero bytes in
// the first two names.
TEST(UnsafeEntryName, SkipsWhatWouldLeaveTheDestination) {
  const struct {
    std::string_view name;
    bool unsafe;
  } cases[] = {
      {std::string_view("a/..\0/x", 8), true}, {std::string_view("x\0", 2), true},
      {"../x.txt", true},    {"a/../../x.txt", true},  {"..", true},          {"...", true},
      {"..data/x", true},    {"..\\x.txt", true},      {"a\\..\\..\\x", true}, {"C:/x.txt", true},
      {"c:\\x.txt", true},   {"//server/share/x.txt", true},                  {"\\\\?\\C:\\x", true},
      {"/x.txt", false},     {"a/../b.txt", false},    {"a//b/./c.txt", false}, {"C:x.txt", false},
      {"assets/icon.svg", false},                      {".hidden", false},     {".", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUnsafeEntryName(cleanPath(c.name)), c.unsafe) << "name: " << c.name;
}

}  // namespace
}  // namespace tovra
