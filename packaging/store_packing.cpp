#include <zopfli/zopfli.h>

#include <cstdint>
#include <cstdlib>

#include "store_entry.hpp"

namespace tovra {

// Zopfli writes an ordinary zlib stream, some 5% smaller than zlib's own best, which the
// installer inflates with zlib as any other; it takes seconds, once per build.
Status packStoreEntry(const std::string& content, std::string& entry) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = 5;  // more iterations gain a few bytes for much more time
  unsigned char* packed = nullptr;
  std::size_t packedSize = 0;
  ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                 &packed, &packedSize);
  if (packed == nullptr) return Status::failure("compression failed");
  entry.assign(kStoreEntryHeaderSize, '\0');
  const std::uint64_t size = content.size();
  for (std::size_t i = 0; i < kStoreEntryHeaderSize; ++i) entry[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  entry.append(reinterpret_cast<const char*>(packed), packedSize);
  std::free(packed);
  return Status::success();
}

}  // namespace tovra
