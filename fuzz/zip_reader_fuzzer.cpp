// libFuzzer target: any bytes as an archive. Opening, listing and reading every entry must
// neither crash nor read out of bounds, and an entry read to its end gives its recorded size.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "memory_file.hpp"
#include "zip_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<tovra::ZipReader> reader;
  const auto archive = std::make_shared<tovra::MemoryFile>(std::string(reinterpret_cast<const char*>(data), size));
  if (!tovra::ZipReader::open(archive, reader).ok()) return 0;
  unsigned char buffer[1000];
  for (const tovra::ZipEntry& entry : reader->entries()) {
    (void)entry.isFolder();
    std::unique_ptr<tovra::ZipEntryStream> stream;
    if (!reader->openEntry(entry, stream).ok()) continue;
    // Capacities that vary from read to read cross every edge of the inflate loop.
    std::uint64_t total = 0;
    for (std::size_t capacity = 1 + entry.name.size() % 7;; capacity = capacity * 3 % sizeof buffer + 1) {
      std::size_t length = 0;
      if (!stream->read(buffer, capacity, length).ok()) break;
      if (length > capacity) std::abort();
      if (length == 0) {
        if (total != entry.uncompressedSize) std::abort();
        break;
      }
      total += length;
    }
  }
  return 0;
}
