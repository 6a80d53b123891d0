/*
 * Serves reads from a string in memory and refuses those that would pass its end.
 */
#include "memory_file.hpp"

#include <cstring>

namespace tovra {

Status MemoryFile::readAt(std::uint64_t offset, void* buffer, std::size_t length) {
  // The first test keeps the subtraction from wrapping; offset + length could overflow.
  if (offset > content_.size() || content_.size() - offset < length) {
    return Status::failure("read past the end of the file");
  }
  if (length > 0) std::memcpy(buffer, content_.data() + offset, length);
  return Status::success();
}

}  // namespace tovra
