/*
 * Checks the pure rules for opening the app in a browser window: the page's file URL, the window's
 * size and place, the browser paths to try and the arguments to pass. The last test feeds a
 * computed geometry into the argument list, so a change to the geometry rule shows there as well.
 */
#include "launch_rules.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tovra {
namespace {

// Backslashes become slashes, and bytes outside the kept set are escaped one at a time in
// upper-case hex, so a two-byte UTF-8 letter such as C3 A9 gives `%C3%A9`.
TEST(FileUrl, EscapesEveryByteOutsideTheKeptSet) {
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"C:\\Users\\Home Office\\AppData\\Local\\TovraSoft\\HouseRentManagement\\app\\index.html",
       "file://C:/Users/Home%20Office/AppData/Local/TovraSoft/HouseRentManagement/app/index.html"},
      {"C:\\Users\\Caf\xC3\xA9\\x", "file://C:/Users/Caf%C3%A9/x"},
      {"C:\\\xE0\xA6\x95", "file://C:/%E0%A6%95"},
      {"C:\\A#1 (x)\\y", "file://C:/A%231%20%28x%29/y"},
      {"C:\\keep-_.~$&+,:;=@\\z", "file://C:/keep-_.~$&+,:;=@/z"},
      {"C:\\esc?%!'*[]^`{}|\"<>\t", "file://C:/esc%3F%25%21%27%2A%5B%5D%5E%60%7B%7D%7C%22%3C%3E%09"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileUrl(c.path), c.url);
}

// Each dimension is decided alone. Below 1420 the width is the screen's less 60, and below 880 the
// height is the screen's less 70, so it steps from 809 at 879 to 820 at 880. The position is half
// of what is left, rounded down: (1921 - 1360) / 2 = 280. A screen of 0 by 0 gives negative sizes,
// which are not clamped.
TEST(WindowGeometry, FitsAndCentresOnTheScreen) {
  const struct {
    int screenWidth, screenHeight, width, height, x, y;
  } cases[] = {
      {1920, 1080, 1360, 820, 280, 130}, {1366, 768, 1306, 698, 30, 35}, {1536, 864, 1360, 794, 88, 35},
      {1440, 900, 1360, 820, 40, 40},    {1419, 879, 1359, 809, 30, 35}, {1420, 880, 1360, 820, 30, 30},
      {1921, 1081, 1360, 820, 280, 130}, {0, 0, -60, -70, 30, 35},       {1, 1, -59, -69, 30, 35},
  };
  for (const auto& c : cases) {
    const WindowGeometry g = windowGeometry(c.screenWidth, c.screenHeight);
    EXPECT_EQ(g.width, c.width) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(g.height, c.height) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(g.x, c.x) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(g.y, c.y) << c.screenWidth << "x" << c.screenHeight;
  }
}

// Edge is sought under Program Files (x86) first and Chrome under Program Files first; only Edge
// has a per-user candidate.
TEST(BrowserCandidates, PreferEdgeThenChromeInTheirOrder) {
  const std::map<std::string, std::string> variables = {
      {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
      {"ProgramFiles", "C:\\Program Files"},
      {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"},
  };
  const auto lookup = [&](const std::string& name) {
    auto found = variables.find(name);
    return found == variables.end() ? std::string() : found->second;
  };
  const std::vector<std::string> expected = {
      "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
      "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
      "C:\\Users\\u\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe",
      "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
      "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe",
  };
  EXPECT_EQ(browserCandidates(lookup), expected);
}

// An unset variable drops out of the path but not out of the list, so the first Chrome candidate
// keeps index 3.
TEST(BrowserCandidates, UnsetVariableLeavesARelativePath) {
  const auto nothingSet = [](const std::string&) { return std::string(); };
  const std::vector<std::string> candidates = browserCandidates(nothingSet);
  EXPECT_EQ(candidates[0], "Microsoft\\Edge\\Application\\msedge.exe");
  EXPECT_EQ(candidates[3], "Google\\Chrome\\Application\\chrome.exe");
}

TEST(BrowserArguments, SixInTheirOrder) {
  const std::vector<std::string> expected = {
      "--app=file://C:/A%20B/app/index.html",
      "--window-size=-60,-70",
      "--window-position=30,35",
      "--user-data-dir=C:\\A B\\browser-profile",
      "--disable-features=Translate,TranslateUI",
      "--no-first-run",
  };
  EXPECT_EQ(browserArguments("file://C:/A%20B/app/index.html", windowGeometry(0, 0), "C:\\A B\\browser-profile"),
            expected);
}

}  // namespace
}  // namespace tovra
