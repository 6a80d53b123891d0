/*
 * Implements the FileSystem interface with Win32 calls on widened paths. Opening or creating a
 * file wraps the handle in an object that owns it and closes it when destroyed. Reads name their
 * own position in the file, while writes continue where the last one ended. Removing a tree
 * carries on past errors and is judged at the end by whether the path is gone.
 */
#include "win_filesystem.hpp"

#include <windows.h>

#include "../winpath.hpp"
#include "text.hpp"

namespace tovra::win32 {

namespace {

// The owner's write bit of a Unix mode, the only part of a mode that has an effect here.
constexpr unsigned kOwnerWrite = 0200;

// `error` is GetLastError() read straight after the failed call, before anything can change it.
Status errorFailure(const std::string& what, const std::string& path, DWORD error) {
  return Status::failure(what + " " + path + " (error " + std::to_string(error) + ")");
}

class WindowsReadableFile : public ReadableFile {
 public:
  WindowsReadableFile(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
  ~WindowsReadableFile() override { CloseHandle(handle_); }
  std::uint64_t size() const override { return size_; }
  // Fills the whole length or fails: a short read is continued, and meeting the end of the file
  // early is an error. A length of 0 succeeds without a read.
  Status readAt(std::uint64_t offset, void* buffer, std::size_t length) override {
    auto* out = static_cast<char*>(buffer);
    while (length > 0) {
      // Gives the position for this one read in two 32-bit halves: offset 0x100000005 becomes
      // OffsetHigh 1 and Offset 5. The handle was not opened for overlapped use, so ReadFile still
      // returns only when done.
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(offset);
      position.OffsetHigh = static_cast<DWORD>(offset >> 32);
      // ReadFile counts in 32 bits, so a larger request goes in pieces of at most 1 GiB.
      const DWORD wanted = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
      DWORD got = 0;
      if (!ReadFile(handle_, out, wanted, &got, &position) || got == 0) {
        return Status::failure("read failed or hit the end of the file");
      }
      out += got;
      offset += got;
      length -= got;
    }
    return Status::success();
  }

 private:
  HANDLE handle_;
  std::uint64_t size_;
};

class WindowsWritableFile : public WritableFile {
 public:
  explicit WindowsWritableFile(HANDLE handle) : handle_(handle) {}
  ~WindowsWritableFile() override { (void)close(); }
  Status write(const void* data, std::size_t length) override {
    const auto* in = static_cast<const char*>(data);
    while (length > 0) {
      const DWORD wanted = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
      DWORD put = 0;
      // Writing 0 bytes counts as a failure too, or the loop might never end.
      if (!WriteFile(handle_, in, wanted, &put, nullptr) || put == 0) {
        return Status::failure("write failed (error " + std::to_string(GetLastError()) + ")");
      }
      in += put;
      length -= put;
    }
    return Status::success();
  }
  // The handle is forgotten whether or not CloseHandle worked, so a second call, such as the
  // destructor's after an explicit close, does nothing and succeeds.
  Status close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Status::success();
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? Status::success() : Status::failure("close failed");
  }

 private:
  HANDLE handle_;
};

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A failed query returns a value with all bits set, which would pass the folder test if it were
  // not excluded first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes what it can below `folder`, then the folder; stops at nothing.
void removeTreeWide(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // In a do-while loop, continue goes on to FindNextFileW. Without this test "." would make
      // the function call itself on the same folder again and again.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = folder + L"\\" + name;
      // DeleteFileW refuses a read-only file, so the attribute has to go first.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(child.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      }
      // A junction or link is removed as itself; what it points to is not ours.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        removeTreeWide(child);
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(child.c_str());
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    // Closed before the folder is removed, since an open search can keep the folder in place.
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

Status WindowsFileSystem::openForReading(const std::string& path, std::unique_ptr<ReadableFile>& file) {
  // Shared for reading only: opening fails while the file is open for writing elsewhere, and
  // nobody can write to or delete it until this handle closes.
  HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return errorFailure("cannot open", path, GetLastError());
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) {
    // Saved before CloseHandle can change it.
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return errorFailure("cannot size", path, error);
  }
  file = std::make_unique<WindowsReadableFile>(handle, static_cast<std::uint64_t>(size.QuadPart));
  return Status::success();
}

Status WindowsFileSystem::createFile(const std::string& path, unsigned mode, std::unique_ptr<WritableFile>& file) {
  // 0666 contains the bit and gives a normal file, 0444 a read-only one. The attribute does not
  // stop writes through the handle that creates the file.
  const DWORD attributes = (mode & kOwnerWrite) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  // CREATE_ALWAYS empties a file that already exists.
  HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return errorFailure("cannot create", path, GetLastError());
  file = std::make_unique<WindowsWritableFile>(handle);
  return Status::success();
}

Status WindowsFileSystem::createFolders(const std::string& path, unsigned) {
  // Create each prefix after the volume name in turn; existing folders are fine.
  const std::string cleaned = cleanPath(path);
  // Skips the volume name and the separators after it. For "C:\a\b" the position starts at 3, and
  // the folders made are "C:\a" and then "C:\a\b".
  std::size_t at = volumeNameLength(cleaned);
  while (at < cleaned.size() && cleaned[at] == '\\') ++at;
  while (at <= cleaned.size()) {
    std::size_t end = cleaned.find('\\', at);
    if (end == std::string::npos) end = cleaned.size();
    const std::wstring prefix = widen(cleaned.substr(0, end));
    // A prefix such as "." or a share root may refuse creation yet exist as a folder.
    if (!CreateDirectoryW(prefix.c_str(), nullptr)) {
      // Saved first, because isFolder makes a system call of its own.
      const DWORD error = GetLastError();
      if (!isFolder(prefix)) return errorFailure("cannot create folder", cleaned.substr(0, end), error);
    }
    at = end + 1;
  }
  return Status::success();
}

// A path that does not exist counts as removed. A plain file is left in place and gives a failure.
Status WindowsFileSystem::removeTree(const std::string& path) {
  const std::wstring wide = widen(path);
  if (isFolder(wide)) removeTreeWide(wide);
  return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES ? Status::success()
                                                                     : Status::failure("not all removed: " + path);
}

// A missing file is a failure here, unlike a missing folder in removeTree.
Status WindowsFileSystem::removeFile(const std::string& path) {
  if (DeleteFileW(widen(path).c_str())) return Status::success();
  return errorFailure("cannot remove", path, GetLastError());
}

// With no flags set, a move to another volume fails as well.
Status WindowsFileSystem::renameFolder(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING: an existing target fails rather than being merged into.
  if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), 0)) return Status::success();
  return errorFailure("cannot rename to " + to + ":", from, GetLastError());
}

// True for files and folders alike; a query that fails for another reason than a missing path also
// reads as false.
bool WindowsFileSystem::exists(const std::string& path) {
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace tovra::win32
