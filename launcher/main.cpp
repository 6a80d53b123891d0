// The launcher: opens the installed page in an Edge or Chrome app window sized to the
// screen, with a browser profile of its own, or hands it to the default browser.
#include <string>
#include <utility>

#include "launch_rules.hpp"
#include "win32/system.hpp"
#include "win32/win_filesystem.hpp"
#include "winpath.hpp"

namespace {

tovra::win32::WindowsFileSystem fileSystem;
tovra::win32::WindowsProcesses processes;

void msg(const std::string& text) {
  (void)tovra::win32::messageBox(text, "Tovra House Rent Management", tovra::BoxKind::information);
}

// Returns the first candidate that exists, so the order of the list sets the preference; an empty
// string means none was found.
std::string browserPath() {
  for (const std::string& candidate : tovra::browserCandidates(tovra::win32::environmentVariable)) {
    if (fileSystem.exists(candidate)) return candidate;
  }
  return std::string();
}

std::pair<int, int> screenSize() {
  int width = 0;
  int height = 0;
  tovra::win32::screenSize(width, height);
  return {width, height};
}

}  // namespace

int main() {
  const std::string ownPath = tovra::win32::ownExecutablePath();
  // Without a known executable path, the page and the profile are looked for relative to the
  // current directory.
  const std::string ownFolder = ownPath.empty() ? "." : tovra::parentFolder(ownPath);

  const std::string page = tovra::joinPath({ownFolder, "app", "index.html"});
  // Checked before any browser starts, so a broken installation gives a message and not a browser
  // error page.
  if (!fileSystem.exists(page)) {
    msg("Application files not found. Please reinstall the app.");
    return 0;
  }
  const std::string pageUrl = tovra::fileUrl(page);

  const std::string browser = browserPath();
  // The fallback gives the URL to the system's handler through rundll32, with no window size or
  // profile, and ignores whether that start worked.
  if (browser.empty()) {
    (void)processes.start("rundll32.exe", {"url.dll,FileProtocolHandler", pageUrl}, tovra::ProgramLookup::searchPath,
                          tovra::Waiting::none);
    return 0;
  }

  const auto [screenWidth, screenHeight] = screenSize();
  const tovra::WindowGeometry geometry = tovra::windowGeometry(screenWidth, screenHeight);
  const std::string profileFolder = tovra::joinPath({ownFolder, "browser-profile"});
  // The browser was found as a full path, so it is started by exactly that path, unlike
  // rundll32.exe above, which is searched for. The profile folder lies beside the launcher.
  if (!processes
           .start(browser, tovra::browserArguments(pageUrl, geometry, profileFolder), tovra::ProgramLookup::exactPath,
                  tovra::Waiting::none)
           .ok()) {
    msg("Could not open the desktop app.");
  }
  return 0;
}
