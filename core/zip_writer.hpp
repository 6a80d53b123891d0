#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "status.hpp"

namespace tovra {

// One entry to write. The defaults make an ordinary deflated Unix file; tests set
// the other fields to make folders, odd attributes or damaged records.
struct ZipWriterEntry {
  std::string name;
  std::string content;  // uncompressed
  std::uint16_t method = 8;
  std::uint16_t versionMadeBy = (3 << 8) | 20;  // Unix, ZIP 2.0
  std::uint32_t externalAttributes = 0100644u << 16;
  bool dataDescriptor = false;               // sizes and CRC after the data, zeros in the local header
  std::optional<std::uint32_t> recordedCrc;  // in place of the real CRC-32
  std::optional<std::uint32_t> recordedSize; // in place of the real uncompressed size
};

// A folder entry as archive tools write it: stored, no data, "/" at the end, Unix and DOS folder bits.
ZipWriterEntry folderEntry(const std::string& name);

// The archive's bytes. Every entry carries the same fixed time, so equal input gives equal bytes.
// Methods other than 0 and 8 store the content as it is under that method number.
Status buildZip(const std::vector<ZipWriterEntry>& entries, std::string& archive);

}  // namespace tovra
