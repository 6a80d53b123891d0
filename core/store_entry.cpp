/*
 * Turns an entry back into its content: reads the size, rejects one the packed bytes could not
 * produce, then inflates in one call into a buffer of that size.
 */
#include "store_entry.hpp"

#include <zlib.h>

#include <cstdint>
#include <limits>

namespace tovra {

namespace {

// Deflate never expands more than 1032 times; a larger size means a damaged header, and
// believing it would mean allocating for it.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

}  // namespace

Status unpackStoreEntry(const unsigned char* begin, const unsigned char* end, std::string& content) {
  content.clear();
  const auto length = static_cast<std::size_t>(end - begin);
  if (length < kStoreEntryHeaderSize) return Status::failure("store entry cut short");
  std::uint64_t size = 0;
  // From the last byte down, so the first ends lowest: 2C 01 and six zeros give 0x012C, which is
  // 300.
  for (std::size_t i = kStoreEntryHeaderSize; i-- > 0;) size = (size << 8) | begin[i];
  const std::uint64_t packed = length - kStoreEntryHeaderSize;
  // With 10 packed bytes a size up to 11351 passes, since the division gives 10, and 11352 fails.
  if (size / kMaxDeflateRatio > packed) return Status::failure("store entry size damaged");
  if (size > std::numeric_limits<uInt>::max() || packed > std::numeric_limits<uInt>::max()) {
    return Status::failure("store entry too large");
  }

  content.resize(static_cast<std::size_t>(size));
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return Status::failure("inflate could not start");
  stream.next_in = const_cast<Bytef*>(begin + kStoreEntryHeaderSize);
  stream.avail_in = static_cast<uInt>(packed);
  stream.next_out = reinterpret_cast<Bytef*>(content.data());
  stream.avail_out = static_cast<uInt>(size);
  const int result = inflate(&stream, Z_FINISH);
  // The buffer has exactly the recorded size, so a longer stream does not get to its end, a
  // shorter one leaves avail_out and trailing bytes leave avail_in.
  const bool whole = result == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) {
    content.clear();
    return Status::failure("store entry damaged");
  }
  return Status::success();
}

}  // namespace tovra
