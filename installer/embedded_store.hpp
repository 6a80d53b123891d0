#pragma once
#include <string>
#include <string_view>

namespace tovra {

// Reads a file linked into the installer image at build time, whole, by name
// ("payload.zip", "launcher.exe"). Both are always present.
std::string readEmbeddedFile(std::string_view name);

}  // namespace tovra
