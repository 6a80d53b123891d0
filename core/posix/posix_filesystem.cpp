/*
 * Carries out the FileSystem operations with POSIX calls on paths written the Windows way. Each
 * path goes through toPosix before it reaches the system. Opening or creating a file hands back an
 * object that owns the descriptor and closes it when destroyed, and failures come back as a
 * Status, often with the system's own error text.
 */
#include "posix_filesystem.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tovra {

namespace {

// Every backslash becomes a separator, so a POSIX name that itself contains one cannot be reached.
std::string toPosix(const std::string& path) {
  std::string out = path;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// Reads errno, so it must be called straight after the failed call, before another one can change
// it.
Status errnoFailure(const std::string& what, const std::string& path) {
  return Status::failure(what + " " + path + ": " + std::strerror(errno));
}

class PosixReadableFile : public ReadableFile {
 public:
  // Takes over fd. The size is the one found at opening and does not follow later changes to the
  // file.
  PosixReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixReadableFile() override { ::close(fd_); }
  std::uint64_t size() const override { return size_; }
  Status readAt(std::uint64_t offset, void* buffer, std::size_t length) override {
    auto* out = static_cast<char*>(buffer);
    while (length > 0) {
      // pread may return fewer bytes than asked, so the loop goes on from where it stopped. It
      // takes its own offset and leaves the descriptor's position alone.
      const ssize_t got = ::pread(fd_, out, length, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      // Zero means the file ended before length bytes were read, which is a failure under the
      // exact-read rule.
      if (got <= 0) return Status::failure("read failed or hit the end of the file");
      out += got;
      offset += static_cast<std::uint64_t>(got);
      length -= static_cast<std::size_t>(got);
    }
    return Status::success();
  }

 private:
  int fd_;
  std::uint64_t size_;
};

class PosixWritableFile : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : fd_(fd) {}
  // A destructor cannot report a failed close; a caller who needs to know must call close() first.
  ~PosixWritableFile() override { (void)close(); }
  Status write(const void* data, std::size_t length) override {
    const auto* in = static_cast<const char*>(data);
    while (length > 0) {
      // A write may be partial: if 4 of 10 bytes are taken, the next pass offers the remaining 6.
      const ssize_t put = ::write(fd_, in, length);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return Status::failure(std::string("write failed: ") + std::strerror(errno));
      in += put;
      length -= static_cast<std::size_t>(put);
    }
    return Status::success();
  }
  Status close() override {
    // A second close is a success, so the destructor does no harm after an explicit close.
    if (fd_ < 0) return Status::success();
    const int result = ::close(fd_);
    // Cleared even when closing failed: the number may soon belong to another file and must not be
    // closed again.
    fd_ = -1;
    return result == 0 ? Status::success() : Status::failure("close failed");
  }

 private:
  int fd_;
};

}  // namespace

Status PosixFileSystem::openForReading(const std::string& path, std::unique_ptr<ReadableFile>& file) {
  const std::string posixPath = toPosix(path);
  const int fd = ::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errnoFailure("cannot open", posixPath);
  struct stat info {};
  // Opening a folder for reading succeeds on POSIX, so the type is checked here. No object owns fd
  // yet, so it has to be closed by hand.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Status::failure("not a regular file: " + posixPath);
  }
  file = std::make_unique<PosixReadableFile>(fd, static_cast<std::uint64_t>(info.st_size));
  return Status::success();
}

Status PosixFileSystem::createFile(const std::string& path, unsigned mode, std::unique_ptr<WritableFile>& file) {
  const std::string posixPath = toPosix(path);
  // mode counts only for a newly created file, less the umask; an existing one keeps its
  // permissions.
  const int fd = ::open(posixPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return errnoFailure("cannot create", posixPath);
  file = std::make_unique<PosixWritableFile>(fd);
  return Status::success();
}

Status PosixFileSystem::createFolders(const std::string& path, unsigned mode) {
  const std::string posixPath = toPosix(path);
  std::string prefix;
  std::size_t at = 0;
  // Makes each prefix in turn: "a/b/c" gives "a", "a/b" and "a/b/c". A leading "/" yields an empty
  // prefix, which is skipped.
  while (at <= posixPath.size()) {
    const std::size_t next = posixPath.find('/', at);
    const std::size_t end = next == std::string::npos ? posixPath.size() : next;
    prefix = posixPath.substr(0, end);
    at = end + 1;
    if (prefix.empty() || prefix == "." ) continue;
    if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return errnoFailure("cannot create folder", prefix);
  }
  struct stat info {};
  // EEXIST was accepted above even if a plain file has that name, so the full path is checked to
  // be a folder. An empty path fails here.
  if (::stat(posixPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return Status::failure("not a folder: " + posixPath);
  }
  return Status::success();
}

Status PosixFileSystem::removeTree(const std::string& path) {
  std::error_code error;
  // A path that does not exist is no error for remove_all, so removing a missing tree succeeds.
  std::filesystem::remove_all(toPosix(path), error);
  return error ? Status::failure("cannot remove " + path + ": " + error.message()) : Status::success();
}

Status PosixFileSystem::removeFile(const std::string& path) {
  const std::string posixPath = toPosix(path);
  return ::unlink(posixPath.c_str()) == 0 ? Status::success() : errnoFailure("cannot remove", posixPath);
}

Status PosixFileSystem::renameFolder(const std::string& from, const std::string& to) {
  const std::string posixFrom = toPosix(from), posixTo = toPosix(to);
  // rename() would replace an empty folder: the target must not exist at all, as on Windows.
  if (exists(to)) return Status::failure("cannot rename " + posixFrom + ": " + posixTo + " exists");
  // rename does not copy between file systems: it fails there, which keeps the move a single step.
  return ::rename(posixFrom.c_str(), posixTo.c_str()) == 0 ? Status::success() : errnoFailure("cannot rename", posixFrom);
}

bool PosixFileSystem::exists(const std::string& path) {
  struct stat info {};
  // Any failure of stat counts as missing, and so does a link whose target is gone.
  return ::stat(toPosix(path).c_str(), &info) == 0;
}

}  // namespace tovra
