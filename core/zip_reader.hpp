#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filesystem.hpp"
#include "status.hpp"

namespace tovra {

// One central-directory record: what extraction needs of an entry.
struct ZipEntry {
  std::string name;  // as stored, taken as UTF-8
  std::uint16_t versionMadeBy = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint32_t externalAttributes = 0;
  std::uint64_t localHeaderOffset = 0;

  // Marked as a folder by a trailing "/", a DOS directory attribute, or a Unix directory mode.
  bool isFolder() const;
};

// An entry's uncompressed bytes, verified against the recorded size and CRC-32 at the end.
class ZipEntryStream {
 public:
  virtual ~ZipEntryStream() = default;
  // Gives up to `capacity` bytes (at least 1) in `length`; 0 means the end, reached only when
  // size and CRC-32 match.
  virtual Status read(void* buffer, std::size_t capacity, std::size_t& length) = 0;
};

class ZipReader {
 public:
  // Reads and checks the central directory; fails on anything that is not a whole ZIP archive,
  // entries whose data would overlap included.
  static Status open(std::shared_ptr<ReadableFile> file, std::unique_ptr<ZipReader>& reader);

  const std::vector<ZipEntry>& entries() const { return entries_; }

  // Stored (0) and deflated (8) entries only. The stream keeps its own copy of the entry and a
  // share of the archive, so it stays usable after the entry and this reader are gone.
  Status openEntry(const ZipEntry& entry, std::unique_ptr<ZipEntryStream>& stream) const;

 private:
  explicit ZipReader(std::shared_ptr<ReadableFile> file) : file_(std::move(file)) {}
  Status readCentralDirectory(std::uint64_t endOffset, const unsigned char* end);
  Status checkEntriesApart();
  // Where the next entry's local header (or the central directory) begins after this offset.
  std::uint64_t dataLimit(std::uint64_t localHeaderOffset) const;

  std::shared_ptr<ReadableFile> file_;
  std::vector<ZipEntry> entries_;
  std::vector<std::uint64_t> localHeaderOffsets_;  // sorted
  std::uint64_t centralDirectoryOffset_ = 0;
};

}  // namespace tovra
