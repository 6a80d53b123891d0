#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovra {

// "file://" + the path with "\" turned into "/", escaped byte by byte over UTF-8.
std::string fileUrl(std::string_view windowsPath);

struct WindowGeometry {
  int width;
  int height;
  int x;
  int y;
};

// Fits the app window to a W x H screen (at most 1360 x 820) and centres it.
WindowGeometry windowGeometry(int screenWidth, int screenHeight);

using EnvironmentLookup = std::function<std::string(const std::string& name)>;

// The five places Edge and Chrome are looked for, in order of preference.
std::vector<std::string> browserCandidates(const EnvironmentLookup& environment);

// The browser's command-line arguments after the program itself.
std::vector<std::string> browserArguments(const std::string& pageUrl, const WindowGeometry& geometry,
                                          const std::string& profileFolder);

}  // namespace tovra
