/*
 * Reads ZIP archives by their central directory, using a local header only to find where an
 * entry's data starts. Opening an archive finds the end record, loads the entries and checks that
 * their data does not overlap before a reader is handed out. Opening an entry checks its local
 * header and returns a stream that copies or inflates. Both streams fetch raw bytes through
 * EntryBytes and pass their output to a Verifier; only a successful read of length 0 means that
 * the entry was whole.
 */
#include "zip_reader.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "zip_format.hpp"

namespace tovra {

using namespace zip;

// A trailing slash decides at once. Otherwise the upper byte of versionMadeBy tells how to read
// the attributes: 0x0314 gives 3, Unix, whose mode sits in the upper 16 bits. With an unlisted
// system the entry counts as a file.
bool ZipEntry::isFolder() const {
  if (!name.empty() && name.back() == '/') return true;
  const unsigned system = versionMadeBy >> 8;
  if (system == kSystemMsDos || system == kSystemNtfs || system == kSystemVfat) {
    return (externalAttributes & kDosDirectoryAttribute) != 0;
  }
  if (system == kSystemUnix || system == kSystemOsX) {
    return ((externalAttributes >> 16) & kUnixTypeMask) == kUnixDirectory;
  }
  return false;
}

namespace {

constexpr std::size_t kInputChunk = 256 * 1024;
// inflate counts in 32 bits: one call fills at most this much.
constexpr std::size_t kMaxInflateOutput = std::size_t{1} << 30;

// Checks the running size and CRC-32 of what an entry gave against its record.
class Verifier {
 public:
  explicit Verifier(const ZipEntry& entry) : name_(entry.name), size_(entry.uncompressedSize), crc32_(entry.crc32) {}

  // The size is tested on every chunk, so an entry that inflates past its record stops at the
  // first chunk too many, not at the end.
  Status take(const void* data, std::size_t length) {
    produced_ += length;
    if (produced_ > size_) return Status::failure("entry larger than recorded: " + name_);
    crc_ = crc32_z(crc_, static_cast<const Bytef*>(data), length);
    return Status::success();
  }

  // For the end of the data: take has already refused any excess, so a size difference here means
  // too few bytes.
  Status finish() const {
    if (produced_ != size_) return Status::failure("entry size mismatch: " + name_);
    if (crc_ != crc32_) return Status::failure("CRC-32 mismatch: " + name_);
    return Status::success();
  }

  const std::string& name() const { return name_; }

 private:
  // Copied from the entry, like the size and CRC, so a stream does not depend on the ZipEntry
  // staying alive.
  std::string name_;
  // This and crc32_ are what the record claims; produced_ and crc_ are what has come out so far.
  std::uint64_t size_;
  std::uint32_t crc32_;
  std::uint64_t produced_ = 0;
  uLong crc_ = crc32_z(0, Z_NULL, 0);
};

// An entry's raw bytes in the archive, read front to back.
class EntryBytes {
 public:
  EntryBytes(std::shared_ptr<ReadableFile> file, std::uint64_t offset, std::uint64_t length)
      : file_(std::move(file)), offset_(offset), remaining_(length) {}

  bool exhausted() const { return remaining_ == 0; }
  std::uint64_t remaining() const { return remaining_; }

  // Reads up to `capacity` bytes into `buffer`.
  Status next(void* buffer, std::size_t capacity, std::size_t& length) {
    // The smaller value is picked in 64 bits, so the cast cannot cut it: it is at most `capacity`.
    length = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, remaining_));
    Status status = file_->readAt(offset_, buffer, length);
    if (!status.ok()) return status;
    // Moved on only after a good read, so a failed one leaves the position where it was.
    offset_ += length;
    remaining_ -= length;
    return Status::success();
  }

 private:
  std::shared_ptr<ReadableFile> file_;
  std::uint64_t offset_;
  std::uint64_t remaining_;
};

// A zero capacity could only answer with 0 bytes, which would read as the verified end.
Status checkCapacity(std::size_t capacity) {
  return capacity == 0 ? Status::failure("a read needs room for at least one byte") : Status::success();
}

class StoredStream : public ZipEntryStream {
 public:
  StoredStream(std::shared_ptr<ReadableFile> file, const ZipEntry& entry, std::uint64_t dataOffset)
      : bytes_(std::move(file), dataOffset, entry.compressedSize), verifier_(entry) {}

  Status read(void* buffer, std::size_t capacity, std::size_t& length) override {
    length = 0;
    Status status = checkCapacity(capacity);
    if (!status.ok()) return status;
    // The read after the last byte gives the verdict: a 10-byte entry read with a 4-byte buffer
    // answers 4, 4, 2 and then 0 or an error.
    if (bytes_.exhausted()) return verifier_.finish();
    status = bytes_.next(buffer, capacity, length);
    if (!status.ok()) return status;
    return verifier_.take(buffer, length);
  }

 private:
  EntryBytes bytes_;
  Verifier verifier_;
};

// Inflates an entry piece by piece, keeping unused input between reads. start has to succeed
// before the first read, since it sets up zlib and the input buffer.
class DeflateStream : public ZipEntryStream {
 public:
  DeflateStream(std::shared_ptr<ReadableFile> file, const ZipEntry& entry, std::uint64_t dataOffset)
      : bytes_(std::move(file), dataOffset, entry.compressedSize), verifier_(entry) {}

  ~DeflateStream() override {
    if (started_) inflateEnd(&zstream_);
  }

  Status start() {
    std::memset(&zstream_, 0, sizeof zstream_);
    // Negative window bits select raw deflate: ZIP data has no zlib header or Adler-32 around it.
    if (inflateInit2(&zstream_, -MAX_WBITS) != Z_OK) return Status::failure("inflate could not start");
    started_ = true;
    // Left uninitialised: every byte is read from the archive before inflate sees it.
    inputSize_ =
        static_cast<std::size_t>(std::min<std::uint64_t>(kInputChunk, std::max<std::uint64_t>(bytes_.remaining(), 1)));
    // Sized to the entry when that is smaller than a chunk: 1000 compressed bytes get a 1000-byte
    // buffer, and none still get 1 byte.
    input_.reset(new unsigned char[inputSize_]);
    return Status::success();
  }

  Status read(void* buffer, std::size_t capacity, std::size_t& length) override {
    length = 0;
    Status status = checkCapacity(capacity);
    if (!status.ok()) return status;
    if (ended_) return verifier_.finish();
    // A larger request is served in part, and the caller reads on as after any other chunk.
    const std::size_t granted = std::min(capacity, kMaxInflateOutput);
    zstream_.next_out = static_cast<Bytef*>(buffer);
    zstream_.avail_out = static_cast<uInt>(granted);
    while (zstream_.avail_out > 0 && !ended_) {
      // Refilled only when used up, because next_in points into this same buffer and a refill
      // overwrites it.
      if (zstream_.avail_in == 0 && !bytes_.exhausted()) {
        std::size_t got = 0;
        status = bytes_.next(input_.get(), inputSize_, got);
        if (!status.ok()) return status;
        zstream_.next_in = input_.get();
        zstream_.avail_in = static_cast<uInt>(got);
      }
      // Z_BUF_ERROR means that a call could not get further, not that the data is damaged.
      // Comparing both counts afterwards shows such a stall, which is final only when the archive
      // has no more bytes for this entry.
      const uInt inputBefore = zstream_.avail_in;
      const uInt outputBefore = zstream_.avail_out;
      const int result = inflate(&zstream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        ended_ = true;
        // The stream must end exactly where the recorded compressed size does, with nothing left
        // in the buffer or unread in the archive.
        if (zstream_.avail_in != 0 || !bytes_.exhausted()) {
          return Status::failure("data after deflate stream: " + verifier_.name());
        }
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        return Status::failure("damaged deflate data: " + verifier_.name());
      } else if (zstream_.avail_in == inputBefore && zstream_.avail_out == outputBefore && bytes_.exhausted()) {
        // No progress and no input left: the stream was cut short.
        return Status::failure("deflate data cut short: " + verifier_.name());
      }
    }
    length = granted - zstream_.avail_out;
    // If the last content bytes filled the previous buffer exactly, the end of the stream may turn
    // up now with no output. The caller takes 0 as the end, so the final check has to happen in
    // this call.
    if (length == 0 && ended_) return verifier_.finish();
    return verifier_.take(buffer, length);
  }

 private:
  EntryBytes bytes_;
  Verifier verifier_;
  z_stream zstream_{};
  bool started_ = false;
  bool ended_ = false;
  std::unique_ptr<unsigned char[]> input_;
  std::size_t inputSize_ = 0;
};

}  // namespace

// Sets `reader` only on success.
Status ZipReader::open(std::shared_ptr<ReadableFile> file, std::unique_ptr<ZipReader>& reader) {
  const std::uint64_t fileSize = file->size();
  if (fileSize < kEndOfCentralDirectorySize) return Status::failure("not a ZIP archive: too short");

  // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
  const std::size_t tailSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndOfCentralDirectorySize + kMaxCommentSize));
  std::vector<unsigned char> tail(tailSize);
  // A 100000-byte file gives a tail of 65557 bytes starting at 34443; a file shorter than 65557
  // bytes is read whole.
  const std::uint64_t tailOffset = fileSize - tailSize;
  Status status = file->readAt(tailOffset, tail.data(), tailSize);
  if (!status.ok()) return status;

  // A comment may itself end with something that looks like an end record; the real one is
  // the earliest whose comment reaches the end of the file and whose directory reads whole.
  status = Status::failure("not a ZIP archive: no end of central directory");
  for (std::size_t at = 0; at + kEndOfCentralDirectorySize <= tailSize; ++at) {
    const unsigned char* candidate = tail.data() + at;
    if (readLe32(candidate) != kEndOfCentralDirectorySignature) continue;
    // The comment length at offset 20 must lead exactly to the end of the file: a record with a
    // 10-byte comment fits only 32 bytes before it.
    if (at + kEndOfCentralDirectorySize + readLe16(candidate + 20) != tailSize) continue;
    // A new reader for each candidate, so entries loaded from a false end record do not stay
    // behind.
    std::unique_ptr<ZipReader> opened(new ZipReader(file));
    status = opened->readCentralDirectory(tailOffset + at, candidate);
    if (status.ok()) status = opened->checkEntriesApart();
    if (status.ok()) {
      reader = std::move(opened);
      return status;
    }
  }
  // Either the error of the last candidate tried or, when no record fitted, the one set before the
  // loop.
  return status;
}

// Loads entries_ from the directory that the end record at `end` describes; `endOffset` is that
// record's place in the file.
Status ZipReader::readCentralDirectory(std::uint64_t endOffset, const unsigned char* end) {
  const std::uint16_t diskNumber = readLe16(end + 4);
  const std::uint16_t directoryDisk = readLe16(end + 6);
  const std::uint16_t entriesOnDisk = readLe16(end + 8);
  const std::uint16_t entryCount = readLe16(end + 10);
  const std::uint32_t directorySize = readLe32(end + 12);
  const std::uint32_t directoryOffset = readLe32(end + 16);
  if (diskNumber != 0 || directoryDisk != 0 || entriesOnDisk != entryCount) {
    return Status::failure("multi-disk ZIP archives are not supported");
  }
  // ZIP64 marks a value kept elsewhere by setting all bits of the field. A plain archive with
  // exactly 65535 entries is refused by this as well.
  if (entryCount == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    return Status::failure("ZIP64 archives are not supported");
  }
  // Added in 64 bits, so two large values cannot wrap around. It also keeps the allocation below
  // smaller than the file.
  if (static_cast<std::uint64_t>(directoryOffset) + directorySize > endOffset) {
    return Status::failure("central directory outside the archive");
  }

  std::vector<unsigned char> directory(directorySize);
  Status status = file_->readAt(directoryOffset, directory.data(), directory.size());
  if (!status.ok()) return status;

  std::size_t at = 0;
  for (unsigned index = 0; index < entryCount; ++index) {
    // `at` never passes the directory's size, so the subtraction cannot wrap, and the signature is
    // read only when a whole header is there.
    if (directory.size() - at < kCentralHeaderSize || readLe32(directory.data() + at) != kCentralHeaderSignature) {
      return Status::failure("damaged central directory");
    }
    const unsigned char* header = directory.data() + at;
    const std::size_t nameLength = readLe16(header + 28);
    const std::size_t extraLength = readLe16(header + 30);
    const std::size_t commentLength = readLe16(header + 32);
    // At most 46 + 3 * 65535 = 196651, far from overflowing.
    const std::size_t recordSize = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (directory.size() - at < recordSize) return Status::failure("damaged central directory");

    ZipEntry entry;
    entry.versionMadeBy = readLe16(header + 4);
    entry.flags = readLe16(header + 8);
    entry.method = readLe16(header + 10);
    entry.crc32 = readLe32(header + 16);
    entry.compressedSize = readLe32(header + 20);
    entry.uncompressedSize = readLe32(header + 24);
    entry.externalAttributes = readLe32(header + 38);
    entry.localHeaderOffset = readLe32(header + 42);
    // Taken by length, so a NUL byte inside the name is kept and isUnsafeEntryName can find it.
    entry.name.assign(reinterpret_cast<const char*>(header + kCentralHeaderSize), nameLength);
    if (entry.compressedSize == 0xFFFFFFFF || entry.uncompressedSize == 0xFFFFFFFF ||
        entry.localHeaderOffset == 0xFFFFFFFF) {
      return Status::failure("ZIP64 archives are not supported");
    }
    // With this, dataLimit is above the offset of every loaded entry, and the subtraction in
    // checkEntriesApart cannot wrap.
    if (entry.localHeaderOffset >= directoryOffset) return Status::failure("entry outside the archive: " + entry.name);
    entries_.push_back(std::move(entry));
    at += recordSize;
  }
  centralDirectoryOffset_ = directoryOffset;
  return Status::success();
}

// Records that share data, or data that runs into the next entry, would let a small archive
// expand many times over: each entry must end before the next one's local header.
Status ZipReader::checkEntriesApart() {
  // The offsets are sorted in a list of their own, so entries_ keeps the directory's order.
  for (const ZipEntry& entry : entries_) localHeaderOffsets_.push_back(entry.localHeaderOffset);
  std::sort(localHeaderOffsets_.begin(), localHeaderOffsets_.end());
  // Equal offsets need their own test: dataLimit looks for the next larger offset, so neither of
  // the two would count as the other's neighbour.
  if (std::adjacent_find(localHeaderOffsets_.begin(), localHeaderOffsets_.end()) != localHeaderOffsets_.end()) {
    return Status::failure("entries share their data");
  }
  for (const ZipEntry& entry : entries_) {
    // Entries at 0 and 100 leave the first at most 70 compressed bytes. The name and extra field
    // of the local header are not known yet; openEntry counts them in.
    if (dataLimit(entry.localHeaderOffset) - entry.localHeaderOffset < kLocalHeaderSize + entry.compressedSize) {
      return Status::failure("entry data overlaps the next entry: " + entry.name);
    }
  }
  return Status::success();
}

// The offset an entry's data may not pass: the next local header or, for the last entry, the
// directory. With headers at 0 and 100 and the directory at 250, 0 gives 100 and 100 gives 250.
// The search relies on the order made in checkEntriesApart.
std::uint64_t ZipReader::dataLimit(std::uint64_t localHeaderOffset) const {
  const auto next = std::upper_bound(localHeaderOffsets_.begin(), localHeaderOffsets_.end(), localHeaderOffset);
  return next == localHeaderOffsets_.end() ? centralDirectoryOffset_ : *next;
}

// Sets `stream` only on success. Encryption and unknown methods are refused here, not in open, so
// other entries of the same archive can still be read.
Status ZipReader::openEntry(const ZipEntry& entry, std::unique_ptr<ZipEntryStream>& stream) const {
  if (entry.flags & kFlagEncrypted) return Status::failure("encrypted entry: " + entry.name);
  if (entry.method != kMethodStored && entry.method != kMethodDeflate) {
    return Status::failure("unsupported compression method " + std::to_string(entry.method) + ": " + entry.name);
  }
  const std::uint64_t limit = dataLimit(entry.localHeaderOffset);
  // The first test keeps the unsigned subtraction in the second from wrapping.
  if (entry.localHeaderOffset > limit || limit - entry.localHeaderOffset < kLocalHeaderSize) {
    return Status::failure("damaged local header: " + entry.name);
  }
  unsigned char header[kLocalHeaderSize];
  Status status = file_->readAt(entry.localHeaderOffset, header, sizeof header);
  if (!status.ok()) return status;
  if (readLe32(header) != kLocalHeaderSignature) return Status::failure("damaged local header: " + entry.name);

  // The local header's own sizes may be zero (data descriptor); the central record's are used.
  const std::uint64_t dataOffset = entry.localHeaderOffset + kLocalHeaderSize + readLe16(header + 26) + readLe16(header + 28);
  // The local name and extra lengths move the start of the data, so its end is checked again: with
  // a header at 0, an 8-byte name, no extra field and a limit of 100, 62 bytes fit.
  if (dataOffset > limit || limit - dataOffset < entry.compressedSize) {
    return Status::failure("entry data outside the archive: " + entry.name);
  }

  if (entry.method == kMethodStored) {
    // Stored bytes are the content itself, so two different sizes contradict each other.
    if (entry.compressedSize != entry.uncompressedSize) return Status::failure("stored entry sizes differ: " + entry.name);
    stream = std::make_unique<StoredStream>(file_, entry, dataOffset);
    return Status::success();
  }
  auto deflated = std::make_unique<DeflateStream>(file_, entry, dataOffset);
  status = deflated->start();
  if (!status.ok()) return status;
  // Handed over only after start has succeeded, so the caller does not get a stream that zlib has
  // not set up.
  stream = std::move(deflated);
  return Status::success();
}

}  // namespace tovra
