/*
 * Builds a complete ZIP archive in memory, in one pass over the entries. Each entry's local header
 * and data go straight to the archive, while its central record collects in a second string,
 * because the directory has to follow the last entry's data. The end record then says where that
 * directory starts and how long it is. If deflating fails, the pass stops and the output is left
 * without a directory, so callers must check the status before using it.
 */
#include "zip_writer.hpp"

#include <zlib.h>

#include "zip_format.hpp"

namespace tovra {

using namespace zip;

namespace {

// 1980-01-01 00:00, the earliest DOS time: no build date leaks into the archive.
constexpr std::uint16_t kFixedDosTime = 0;
// DOS dates keep the day in bits 0-4, the month in bits 5-8 and the years since 1980 above them,
// so 1 January 1980 is 33.
constexpr std::uint16_t kFixedDosDate = (1 << 5) | 1;
constexpr std::uint16_t kVersionNeeded = 20;

void putLe16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so 0x12345678 becomes the bytes 78 56 34 12, the order ZIP uses.
void putLe32(std::string& out, std::uint32_t value) {
  putLe16(out, value & 0xFFFF);
  putLe16(out, value >> 16);
}

Status deflateRaw(const std::string& input, std::string& output) {
  z_stream stream{};
  // Negative window bits give a bare deflate stream without the zlib header and checksum, as ZIP
  // entries require.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Status::failure("deflate could not start");
  }
  // The bound is the worst case for this stream's settings, so it is asked for after the init, and
  // the single Z_FINISH call below has room to finish.
  output.resize(deflateBound(&stream, input.size()));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  const int result = deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END ? Status::success() : Status::failure("deflate failed");
}

}  // namespace

ZipWriterEntry folderEntry(const std::string& name) {
  ZipWriterEntry entry;
  entry.name = name;
  entry.method = kMethodStored;
  // The Unix mode sits in the high 16 bits (a directory with rwxr-xr-x), the DOS attributes in the
  // low ones.
  entry.externalAttributes = (0040755u << 16) | kDosDirectoryAttribute;
  return entry;
}

Status buildZip(const std::vector<ZipWriterEntry>& entries, std::string& archive) {
  archive.clear();
  std::string directory;
  for (const ZipWriterEntry& entry : entries) {
    std::string data = entry.content;
    if (entry.method == kMethodDeflate) {
      Status status = deflateRaw(entry.content, data);
      if (!status.ok()) return status;
    }
    // The checksum covers the uncompressed content, whichever method is used.
    const auto realCrc = static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(entry.content.data()), entry.content.size()));
    const std::uint32_t crc = entry.recordedCrc.value_or(realCrc);
    const std::uint32_t size = entry.recordedSize.value_or(static_cast<std::uint32_t>(entry.content.size()));
    const auto compressedSize = static_cast<std::uint32_t>(data.size());
    const std::uint16_t flags = kFlagUtf8 | (entry.dataDescriptor ? kFlagDataDescriptor : 0);
    // Taken before the header is appended. A stored first entry "a" holding "hi" takes 30 + 1 + 2
    // bytes, so the second starts at 33.
    const auto localOffset = static_cast<std::uint32_t>(archive.size());

    putLe32(archive, kLocalHeaderSignature);
    putLe16(archive, kVersionNeeded);
    putLe16(archive, flags);
    putLe16(archive, entry.method);
    putLe16(archive, kFixedDosTime);
    putLe16(archive, kFixedDosDate);
    putLe32(archive, entry.dataDescriptor ? 0 : crc);
    putLe32(archive, entry.dataDescriptor ? 0 : compressedSize);
    putLe32(archive, entry.dataDescriptor ? 0 : size);
    putLe16(archive, static_cast<std::uint32_t>(entry.name.size()));
    putLe16(archive, 0);
    archive += entry.name;
    archive += data;
    if (entry.dataDescriptor) {
      putLe32(archive, kDataDescriptorSignature);
      putLe32(archive, crc);
      putLe32(archive, compressedSize);
      putLe32(archive, size);
    }

    putLe32(directory, kCentralHeaderSignature);
    putLe16(directory, entry.versionMadeBy);
    putLe16(directory, kVersionNeeded);
    putLe16(directory, flags);
    putLe16(directory, entry.method);
    putLe16(directory, kFixedDosTime);
    putLe16(directory, kFixedDosDate);
    putLe32(directory, crc);
    putLe32(directory, compressedSize);
    putLe32(directory, size);
    putLe16(directory, static_cast<std::uint32_t>(entry.name.size()));
    putLe16(directory, 0);  // extra field
    putLe16(directory, 0);  // comment
    putLe16(directory, 0);  // disk
    putLe16(directory, 0);  // internal attributes
    putLe32(directory, entry.externalAttributes);
    putLe32(directory, localOffset);
    directory += entry.name;
  }
  // Must be read before the directory is appended, since it marks the directory's first byte.
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  putLe32(archive, kEndOfCentralDirectorySignature);
  putLe16(archive, 0);
  putLe16(archive, 0);
  putLe16(archive, static_cast<std::uint32_t>(entries.size()));
  putLe16(archive, static_cast<std::uint32_t>(entries.size()));
  putLe32(archive, static_cast<std::uint32_t>(directory.size()));
  putLe32(archive, directoryOffset);
  putLe16(archive, 0);
  return Status::success();
}

}  // namespace tovra
