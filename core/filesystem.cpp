/*
 * Writes a buffer to a file through whichever FileSystem it is given and reports the first step
 * that failed.
 */
#include "filesystem.hpp"

namespace tovra {

Status writeWholeFile(FileSystem& fileSystem, const std::string& path, const void* data, std::size_t size,
                      unsigned mode) {
  std::unique_ptr<WritableFile> file;
  Status status = fileSystem.createFile(path, mode, file);
  if (!status.ok()) return status;
  status = file->write(data, size);
  // Closed even after a failed write, whose status then takes precedence.
  Status closed = file->close();
  if (!status.ok()) return status;
  return closed;
}

}  // namespace tovra
