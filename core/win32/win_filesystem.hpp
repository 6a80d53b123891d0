/*
 * Declares the Windows implementation of the FileSystem interface, which keeps no state between
 * calls.
 */
#pragma once
#include "../filesystem.hpp"

namespace tovra::win32 {

class WindowsFileSystem : public FileSystem {
 public:
  Status openForReading(const std::string& path, std::unique_ptr<ReadableFile>& file) override;
  Status createFile(const std::string& path, unsigned mode, std::unique_ptr<WritableFile>& file) override;
  // The mode has no effect, and folders that already exist are fine.
  Status createFolders(const std::string& path, unsigned mode) override;
  Status removeTree(const std::string& path) override;
  Status removeFile(const std::string& path) override;
  Status renameFolder(const std::string& from, const std::string& to) override;
  bool exists(const std::string& path) override;
};

}  // namespace tovra::win32
