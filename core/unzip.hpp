#pragma once
#include <string>

#include "filesystem.hpp"
#include "status.hpp"

namespace tovra {

// Extracts every entry of the archive into the destination folder, in central-directory
// order, skipping names that would land outside it. Stops at the first error and returns it;
// what was written before stays.
Status unzip(FileSystem& fileSystem, const std::string& archivePath, const std::string& destination);

}  // namespace tovra
