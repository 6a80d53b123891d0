#pragma once
#include <string>
#include <string_view>

#include "status.hpp"

namespace tovra {

// Reads a file linked into the installer image at build time ("payload.zip", "launcher.exe"),
// whole and verified; fails when the name is unknown or the entry is damaged.
Status readEmbeddedFile(std::string_view name, std::string& content);

}  // namespace tovra
