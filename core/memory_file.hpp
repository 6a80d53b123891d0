#pragma once
#include <string>

#include "filesystem.hpp"

namespace tovra {

// Bytes held in memory read as a file: the installer extracts its payload without writing a copy.
class MemoryFile : public ReadableFile {
 public:
  explicit MemoryFile(std::string content) : content_(std::move(content)) {}
  std::uint64_t size() const override { return content_.size(); }
  Status readAt(std::uint64_t offset, void* buffer, std::size_t length) override;

 private:
  std::string content_;
};

}  // namespace tovra
