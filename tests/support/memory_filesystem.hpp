#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "filesystem.hpp"

namespace tovra::testing {

// A file system in memory, for tests and fuzzing, in the way of a virtual disk: paths are
// Windows paths, cleaned; what is made, read and removed is written to a log shared with the
// test; chosen paths refuse to be created or opened, as a file held open by another program does.
class MemoryFileSystem : public FileSystem {
 public:
  explicit MemoryFileSystem(std::vector<std::string>& log) : log_(log) {}

  Status openForReading(const std::string& path, std::unique_ptr<ReadableFile>& file) override;
  Status createFile(const std::string& path, unsigned mode, std::unique_ptr<WritableFile>& file) override;
  Status createFolders(const std::string& path, unsigned mode) override;
  Status removeTree(const std::string& path) override;
  Status removeFile(const std::string& path) override;
  Status renameFolder(const std::string& from, const std::string& to) override;
  bool exists(const std::string& path) override;

  // Puts a file (and its folders) in place without logging it.
  void place(const std::string& path, const std::string& content);
  void refuse(const std::string& path) { refused_.insert(clean(path)); }

  // The content of a file; empty when there is none.
  std::string content(const std::string& path) const;
  // Everything below `folder`, as sorted relative paths; folders end in "\".
  std::vector<std::string> listing(const std::string& folder) const;
  // Every file and folder, as cleaned full paths.
  std::vector<std::string> everything() const;

 private:
  static std::string clean(const std::string& path);
  bool isFolder(const std::string& cleaned) const;

  std::vector<std::string>& log_;
  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  std::set<std::string> refused_;
};

}  // namespace tovra::testing
