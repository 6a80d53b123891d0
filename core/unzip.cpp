/*
 * Extracts an archive entry by entry through the FileSystem interface. The reader opens and checks
 * the archive first; each name is then cleaned and judged before it is joined to the destination.
 * File contents pass in chunks through one shared buffer, and the write budget and the last folder
 * made carry over from entry to entry.
 */
#include "unzip.hpp"

#include <memory>
#include <vector>

#include "winpath.hpp"
#include "zip_reader.hpp"

namespace tovra {

namespace {

constexpr unsigned kFolderMode = 0755;
constexpr unsigned kFileMode = 0666;
constexpr std::size_t kCopyBufferSize = 256 * 1024;

// What the whole archive may still write: the sum of its recorded sizes, counted down.
class WriteBudget {
 public:
  // Summed over all entries, also those skipped later, so the limit holds for the archive and not
  // for a single file: entries of 10 and 20 bytes allow 30.
  explicit WriteBudget(const std::vector<ZipEntry>& entries) {
    for (const ZipEntry& entry : entries) remaining_ += entry.uncompressedSize;
  }
  Status spend(std::size_t length) {
    if (length > remaining_) return Status::failure("archive gives more than its records say");
    remaining_ -= length;
    return Status::success();
  }

 private:
  std::uint64_t remaining_ = 0;
};

// Ends at a successful read of 0 bytes, which the stream gives only after size and CRC-32 have
// matched. Chunks are written before that, so a failure leaves a partial file.
Status copyEntry(ZipEntryStream& stream, WritableFile& file, std::vector<unsigned char>& buffer, WriteBudget& budget) {
  for (;;) {
    std::size_t length = 0;
    Status status = stream.read(buffer.data(), buffer.size(), length);
    if (!status.ok()) return status;
    if (length == 0) return Status::success();
    status = budget.spend(length);
    if (!status.ok()) return status;
    status = file.write(buffer.data(), length);
    if (!status.ok()) return status;
  }
}

// Creates a file's folder, skipping the work when the previous file went to the same one.
Status createParentFolder(FileSystem& fileSystem, const std::string& target, std::string& lastParent) {
  std::string parent = parentFolder(target);
  // parentFolder never returns an empty string, so the empty starting value of lastParent cannot
  // match and the first file makes its folder.
  if (parent == lastParent) return Status::success();
  Status status = fileSystem.createFolders(parent, kFolderMode);
  if (status.ok()) lastParent = std::move(parent);
  return status;
}

Status extractFile(FileSystem& fileSystem, const ZipReader& reader, const ZipEntry& entry, const std::string& target,
                   std::vector<unsigned char>& buffer, std::string& lastParent, WriteBudget& budget) {
  Status status = createParentFolder(fileSystem, target, lastParent);
  if (!status.ok()) return status;
  std::unique_ptr<ZipEntryStream> stream;
  // Opened before the target is created, so an encrypted entry or a damaged header leaves an
  // existing file as it was.
  status = reader.openEntry(entry, stream);
  if (!status.ok()) return status;
  std::unique_ptr<WritableFile> file;
  status = fileSystem.createFile(target, kFileMode, file);
  if (!status.ok()) return status;
  status = copyEntry(*stream, *file, buffer, budget);
  (void)file->close();
  return status;
}

}  // namespace

Status unzip(FileSystem& fileSystem, std::shared_ptr<ReadableFile> archive, const std::string& destination) {
  std::unique_ptr<ZipReader> reader;
  Status status = ZipReader::open(std::move(archive), reader);
  if (!status.ok()) return status;

  WriteBudget budget(reader->entries());
  std::vector<unsigned char> buffer(kCopyBufferSize);
  std::string lastParent;
  for (const ZipEntry& entry : reader->entries()) {
    const std::string name = cleanPath(entry.name);
    // Judged after cleaning, when "a/../../x" has become "..\x" and the climb shows at the start.
    if (isUnsafeEntryName(name)) continue;
    const std::string target = joinPath({destination, name});
    status = entry.isFolder() ? fileSystem.createFolders(target, kFolderMode)
                              : extractFile(fileSystem, *reader, entry, target, buffer, lastParent, budget);
    if (!status.ok()) return status;
  }
  return Status::success();
}

}  // namespace tovra
