/*
 * Builds the entry that unpackStoreEntry reads back, compressing the content in one call and
 * putting its unpacked size in front.
 */
#include <zlib.h>

#include <cstdint>

#include "store_entry.hpp"

namespace tovra {

Status packStoreEntry(const std::string& content, std::string& entry) {
  // The worst case for this length; compress2 takes it as the room available and replaces it with
  // the length used.
  uLongf packedSize = compressBound(static_cast<uLong>(content.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(content.data()),
                static_cast<uLong>(content.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return Status::failure("compression failed");
  }
  packed.resize(packedSize);
  entry.assign(kStoreEntryHeaderSize, '\0');
  const std::uint64_t size = content.size();
  // Lowest byte first: a size of 300 gives 2C 01 and six zero bytes.
  for (std::size_t i = 0; i < kStoreEntryHeaderSize; ++i) entry[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  entry += packed;
  return Status::success();
}

}  // namespace tovra
