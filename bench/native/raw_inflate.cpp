// The ceiling for extraction speed: zlib inflating every deflated entry of an archive held in
// memory into memory, with no files and no checks beyond zlib's own; then the same with the
// CRC-32 of the output, the one check no extraction can skip.
//   raw_inflate ARCHIVE RUNS
// Prints the best run of each and the bytes a run produces: "INFLATE_SECONDS WITH_CRC_SECONDS BYTES".
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "posix/posix_filesystem.hpp"
#include "zip_format.hpp"
#include "zip_reader.hpp"

namespace {

// Points into the archive's buffer without owning it, so it is valid only while that vector is
// neither resized nor destroyed.
struct DeflatedData {
  const unsigned char* data;
  std::size_t compressedSize;
  std::size_t uncompressedSize;
};

// Fills archive with the whole file, then found with pointers into it; the caller must keep
// archive unchanged while using them. An archive without deflated entries still gives true, with
// found empty.
bool collectDeflatedEntries(const char* path, std::vector<unsigned char>& archive, std::vector<DeflatedData>& found) {
  tovra::PosixFileSystem fileSystem;
  std::unique_ptr<tovra::ReadableFile> file;
  if (!fileSystem.openForReading(path, file).ok()) return false;
  archive.resize(static_cast<std::size_t>(file->size()));
  // The bytes are copied out before the file is handed over to the reader, which serves only to
  // list the entries.
  if (!file->readAt(0, archive.data(), archive.size()).ok()) return false;

  std::unique_ptr<tovra::ZipReader> reader;
  if (!tovra::ZipReader::open(std::move(file), reader).ok()) return false;
  for (const tovra::ZipEntry& entry : reader->entries()) {
    if (entry.method != tovra::zip::kMethodDeflate) continue;
    const unsigned char* header = archive.data() + entry.localHeaderOffset;
    // The data follows the fixed header, the name and the extra field, whose lengths stand at 26
    // and 28. A header at 1000 with a 21-byte name and no extra field puts the data at 1000 + 30 +
    // 21 = 1051. The lengths must come from the local header, as the central directory's extra
    // field may differ.
    const std::size_t dataOffset = static_cast<std::size_t>(entry.localHeaderOffset) + tovra::zip::kLocalHeaderSize +
                                   tovra::zip::readLe16(header + 26) + tovra::zip::readLe16(header + 28);
    if (dataOffset + entry.compressedSize > archive.size()) return false;
    found.push_back({archive.data() + dataOffset, static_cast<std::size_t>(entry.compressedSize),
                     static_cast<std::size_t>(entry.uncompressedSize)});
  }
  return true;
}

// Every entry is inflated to the start of output, over the one before, so output must be at least
// as large as the largest entry.
bool inflateAll(const std::vector<DeflatedData>& entries, std::vector<unsigned char>& output, bool withCrc) {
  for (const DeflatedData& entry : entries) {
    z_stream stream{};
    // Negative window bits select raw deflate, the form ZIP stores: no zlib header and no checksum
    // at the end.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(entry.data);
    stream.avail_in = static_cast<uInt>(entry.compressedSize);
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(entry.uncompressedSize);
    // All input and the full output room are given at once, so a sound entry finishes in this
    // single call.
    const int result = inflate(&stream, Z_FINISH);
    // Both tests are needed: the stream must have ended, and at the size the archive states. The
    // result is kept so that inflateEnd frees zlib's memory on failure too.
    const bool whole = result == Z_STREAM_END && stream.total_out == entry.uncompressedSize;
    inflateEnd(&stream);
    if (!whole) return false;
    // The inner call gives the CRC's starting value. The result is dropped, not compared: only the
    // time it takes matters here.
    if (withCrc) (void)crc32_z(crc32_z(0, Z_NULL, 0), output.data(), entry.uncompressedSize);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: raw_inflate ARCHIVE RUNS\n";
    return 2;
  }
  // atoi gives 0 for text that is not a number, which becomes one run.
  const int runs = std::max(1, std::atoi(argv[2]));
  std::vector<unsigned char> archive;
  std::vector<DeflatedData> entries;
  if (!collectDeflatedEntries(argv[1], archive, entries)) {
    std::cerr << "raw_inflate: cannot read the archive " << argv[1] << "\n";
    return 1;
  }
  // Starting at 1 keeps output from being empty, so its data pointer is usable even when every
  // entry has size 0.
  std::size_t largest = 1;
  std::size_t total = 0;
  for (const DeflatedData& entry : entries) {
    largest = std::max(largest, entry.uncompressedSize);
    total += entry.uncompressedSize;
  }
  std::vector<unsigned char> output(largest);

  // Index 0 is without the CRC, 1 with it. At least one run takes place, so both starting values
  // are replaced.
  double best[2] = {1e30, 1e30};
  for (int run = 0; run < runs; ++run) {
    for (int withCrc = 0; withCrc < 2; ++withCrc) {
      const auto start = std::chrono::steady_clock::now();
      if (!inflateAll(entries, output, withCrc)) {
        std::cerr << "raw_inflate: damaged deflate data\n";
        return 1;
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      best[withCrc] = std::min(best[withCrc], seconds);
    }
  }
  // total counts one pass over the entries, not the two passes of a run together.
  std::printf("%.6f %.6f %zu\n", best[0], best[1], total);
  return 0;
}
