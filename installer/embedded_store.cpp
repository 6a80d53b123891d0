#include "embedded_store.hpp"

#include <zlib.h>

#include <cstdint>

// Defined by the generated embedded_files.S: each entry is its size as 8 little-endian
// bytes followed by one zlib stream, which keeps the launcher's share of the installer small.
extern "C" {
extern const unsigned char tovra_payload_zip_begin[], tovra_payload_zip_end[];
extern const unsigned char tovra_launcher_exe_begin[], tovra_launcher_exe_end[];
}

namespace tovra {

namespace {

struct StoreEntry {
  std::string_view name;
  const unsigned char* begin;
  const unsigned char* end;
};

const StoreEntry kStore[] = {
    {"payload.zip", tovra_payload_zip_begin, tovra_payload_zip_end},
    {"launcher.exe", tovra_launcher_exe_begin, tovra_launcher_exe_end},
};

std::string unpack(const StoreEntry& entry) {
  std::uint64_t size = 0;
  for (int i = 7; i >= 0; --i) size = (size << 8) | entry.begin[i];
  std::string content(size, '\0');
  uLongf unpackedSize = static_cast<uLongf>(size);
  uncompress(reinterpret_cast<Bytef*>(content.data()), &unpackedSize, entry.begin + 8,
             static_cast<uLong>(entry.end - entry.begin - 8));
  return content;
}

}  // namespace

std::string readEmbeddedFile(std::string_view name) {
  for (const StoreEntry& entry : kStore) {
    if (entry.name == name) return unpack(entry);
  }
  return std::string();
}

}  // namespace tovra
