#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "status.hpp"

namespace tovra {

// Paths handed to a FileSystem are Windows paths in UTF-8 ("\" separators).
// Windows implements it with Win32 calls; tests and native tools with POSIX calls.

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual std::uint64_t size() const = 0;
  // Reads exactly `length` bytes at `offset`, or fails.
  virtual Status readAt(std::uint64_t offset, void* buffer, std::size_t length) = 0;
};

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual Status write(const void* data, std::size_t length) = 0;
  virtual Status close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual Status openForReading(const std::string& path, std::unique_ptr<ReadableFile>& file) = 0;
  // Opens for reading and writing, creating the file when missing and emptying it when present.
  // Only the owner-write bit of `mode` matters on Windows.
  virtual Status createFile(const std::string& path, unsigned mode, std::unique_ptr<WritableFile>& file) = 0;
  // Creates the folder and every missing parent; an existing folder is success.
  virtual Status createFolders(const std::string& path, unsigned mode) = 0;
  // Removes a folder with everything in it, going on past what cannot be removed.
  virtual Status removeTree(const std::string& path) = 0;
  virtual Status removeFile(const std::string& path) = 0;
  // Moves a folder to a new path on the same volume in one step; fails when `to` exists.
  virtual Status renameFolder(const std::string& from, const std::string& to) = 0;
  // True when a file or folder of that path exists.
  virtual bool exists(const std::string& path) = 0;
};

}  // namespace tovra

namespace tovra {

// Creates or empties the file, then writes all of `data` in one piece.
Status writeWholeFile(FileSystem& fileSystem, const std::string& path, const void* data, std::size_t size,
                      unsigned mode);

}  // namespace tovra
