/*
 * Turns a path, a screen size and environment values into what a browser launch needs: page
 * address, window geometry, programs to try and arguments. browserArguments takes an address and a
 * geometry such as fileUrl and windowGeometry return. Nothing is started here and no state is
 * kept.
 */
#include "launch_rules.hpp"

#include "winpath.hpp"

namespace tovra {

static bool staysUnescaped(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // "%", "#" and "?" are not in the list, so a file name holding them cannot be read as an escape,
  // a fragment or a query.
  return std::string_view("-_.~$&+,/:;=@").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string fileUrl(std::string_view windowsPath) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (char raw : windowsPath) {
    // Taken as unsigned, since a negative char would make c >> 4 a negative index into hex. The
    // UTF-8 bytes C3 A9 become "%C3%A9".
    const unsigned char c = raw == '\\' ? '/' : static_cast<unsigned char>(raw);
    if (staysUnescaped(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 0x0F];
    }
  }
  return url;
}

WindowGeometry windowGeometry(int screenWidth, int screenHeight) {
  WindowGeometry geometry{};
  // A 1366 x 768 screen gives a 1306 x 698 window at 30, 35; a 1920 x 1080 one gives 1360 x 820 at
  // 280, 130.
  geometry.width = screenWidth < 1420 ? screenWidth - 60 : 1360;
  geometry.height = screenHeight < 880 ? screenHeight - 70 : 820;
  geometry.x = (screenWidth - geometry.width) / 2;
  geometry.y = (screenHeight - geometry.height) / 2;
  return geometry;
}

// Only composes the paths; whether a browser exists at one of them is not checked here.
std::vector<std::string> browserCandidates(const EnvironmentLookup& environment) {
  const std::string programFilesX86 = environment("ProgramFiles(x86)");
  const std::string programFiles = environment("ProgramFiles");
  const std::string localAppData = environment("LOCALAPPDATA");
  return {
      joinPath({programFilesX86, "Microsoft", "Edge", "Application", "msedge.exe"}),
      joinPath({programFiles, "Microsoft", "Edge", "Application", "msedge.exe"}),
      joinPath({localAppData, "Microsoft", "Edge", "Application", "msedge.exe"}),
      joinPath({programFiles, "Google", "Chrome", "Application", "chrome.exe"}),
      joinPath({programFilesX86, "Google", "Chrome", "Application", "chrome.exe"}),
  };
}

std::vector<std::string> browserArguments(const std::string& pageUrl, const WindowGeometry& geometry,
                                          const std::string& profileFolder) {
  // Each element is one whole argument, left unquoted even when the profile path holds blanks.
  return {
      "--app=" + pageUrl,
      "--window-size=" + std::to_string(geometry.width) + "," + std::to_string(geometry.height),
      "--window-position=" + std::to_string(geometry.x) + "," + std::to_string(geometry.y),
      "--user-data-dir=" + profileFolder,
      "--disable-features=Translate,TranslateUI",
      "--no-first-run",
  };
}

}  // namespace tovra
