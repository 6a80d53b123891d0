#pragma once
#include <memory>
#include <string>

#include "filesystem.hpp"
#include "status.hpp"

namespace tovra {

// Extracts every entry of the archive into the destination folder, in central-directory
// order, skipping names that would land outside it. Stops at the first error and returns it;
// what was written before stays. The archive may be a file on disk or bytes in memory.
Status unzip(FileSystem& fileSystem, std::shared_ptr<ReadableFile> archive, const std::string& destination);

}  // namespace tovra
