/*
 * Keeps files as a map from cleaned path to bytes and folders as a set of cleaned paths. Public
 * calls clean their path arguments first, so lookups compare one spelling, and the overridden
 * operations except exists then log the attempt before checking anything, so failed calls show in
 * the log too. A file's folder has to exist before createFile, so createFolders comes first; place
 * makes the parents itself. Writers append straight into the map's strings, so written bytes are
 * visible at once.
 */
#include "memory_filesystem.hpp"

#include <algorithm>

#include "memory_file.hpp"
#include "winpath.hpp"

namespace tovra::testing {

namespace {

// Holds a reference into a map entry, not a copy. Adding other files leaves it valid, but it must
// not be written to once its entry is erased or renameFolder has rebuilt the map. Nothing is
// buffered, so close has nothing to flush.
class MemoryWritableFile : public WritableFile {
 public:
  explicit MemoryWritableFile(std::string& content) : content_(content) {}
  Status write(const void* data, std::size_t length) override {
    content_.append(static_cast<const char*>(data), length);
    return Status::success();
  }
  Status close() override { return Status::success(); }

 private:
  std::string& content_;
};

bool isBelow(const std::string& path, const std::string& folder) {
  // The size test excludes the folder itself and keeps the index in range. The separator test
  // stops siblings that share a prefix: "C:\ab" is not below "C:\a", because the character at
  // index 4 is 'b'.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '\\';
}

}  // namespace

std::string MemoryFileSystem::clean(const std::string& path) { return cleanPath(path); }

// A volume ("C:", "C:\"), its current folder ("C:.") and the working folder (".") are always there.
bool MemoryFileSystem::isFolder(const std::string& cleaned) const {
  if (folders_.count(cleaned) > 0 || cleaned == ".") return true;
  const std::string_view rest = std::string_view(cleaned).substr(volumeNameLength(cleaned));
  return rest.empty() || rest == "\\" || rest == ".";
}

Status MemoryFileSystem::openForReading(const std::string& path, std::unique_ptr<ReadableFile>& file) {
  const std::string cleaned = clean(path);
  log_.push_back("read " + cleaned);
  const auto found = files_.find(cleaned);
  if (found == files_.end() || refused_.count(cleaned)) return Status::failure("cannot open " + cleaned);
  file = std::make_unique<MemoryFile>(found->second);
  return Status::success();
}

Status MemoryFileSystem::createFile(const std::string& path, unsigned, std::unique_ptr<WritableFile>& file) {
  const std::string cleaned = clean(path);
  log_.push_back("create file " + cleaned);
  if (refused_.count(cleaned)) return Status::failure("refused: " + cleaned);
  if (isFolder(cleaned)) return Status::failure("a folder is in the way: " + cleaned);
  if (!isFolder(parentFolder(cleaned))) return Status::failure("no folder for " + cleaned);
  // Makes a new entry or reuses the present one; clearing it gives the truncation expected when an
  // existing file is created again.
  std::string& content = files_[cleaned];
  content.clear();
  file = std::make_unique<MemoryWritableFile>(content);
  return Status::success();
}

Status MemoryFileSystem::createFolders(const std::string& path, unsigned) {
  const std::string cleaned = clean(path);
  log_.push_back("create folders " + cleaned);
  std::size_t at = volumeNameLength(cleaned);
  while (at < cleaned.size() && cleaned[at] == '\\') ++at;
  while (at < cleaned.size()) {
    std::size_t end = cleaned.find('\\', at);
    if (end == std::string::npos) end = cleaned.size();
    // Each prefix runs from the start of the path. "C:\a\b" starts at index 3 and gives "C:\a",
    // then "C:\a\b". A refusal or a file met halfway leaves the folders already made in place.
    const std::string prefix = cleaned.substr(0, end);
    if (refused_.count(prefix)) return Status::failure("refused: " + prefix);
    if (files_.count(prefix)) return Status::failure("a file is in the way: " + prefix);
    if (!isFolder(prefix)) folders_.insert(prefix);
    at = end + 1;
  }
  return Status::success();
}

Status MemoryFileSystem::removeTree(const std::string& path) {
  const std::string cleaned = clean(path);
  log_.push_back("remove tree " + cleaned);
  // A missing tree still counts as success, and a file stored at exactly this path stays, since
  // only entries below it match.
  std::erase_if(files_, [&](const auto& file) { return isBelow(file.first, cleaned); });
  std::erase_if(folders_, [&](const std::string& folder) { return folder == cleaned || isBelow(folder, cleaned); });
  return Status::success();
}

Status MemoryFileSystem::removeFile(const std::string& path) {
  const std::string cleaned = clean(path);
  log_.push_back("remove file " + cleaned);
  // The refusal is tested first, so a refused file is never erased.
  if (refused_.count(cleaned) || files_.erase(cleaned) == 0) return Status::failure("cannot remove " + cleaned);
  return Status::success();
}

Status MemoryFileSystem::renameFolder(const std::string& from, const std::string& to) {
  const std::string source = clean(from), target = clean(to);
  log_.push_back("rename " + source + " to " + target);
  // The target must be new, so moved entries are not merged into an existing folder.
  if (refused_.count(source) || refused_.count(target) || !isFolder(source) || exists(target) ||
      !isFolder(parentFolder(target)))
    return Status::failure("cannot rename " + source);
  // With source "C:\a" and target "C:\x", "C:\a\f.txt" keeps "\f.txt" and becomes "C:\x\f.txt";
  // the source itself keeps nothing and becomes the target.
  const auto moved = [&](const std::string& path) { return target + path.substr(source.size()); };
  std::map<std::string, std::string> files;
  // Map keys cannot be changed in place, so both containers are rebuilt. The old strings are moved
  // from here, so nothing may fail or return before the swap below.
  for (auto& [path, content] : files_) files[isBelow(path, source) ? moved(path) : path] = std::move(content);
  std::set<std::string> folders;
  for (const auto& folder : folders_) folders.insert(folder == source || isBelow(folder, source) ? moved(folder) : folder);
  files_ = std::move(files);
  folders_ = std::move(folders);
  return Status::success();
}

bool MemoryFileSystem::exists(const std::string& path) {
  const std::string cleaned = clean(path);
  return files_.count(cleaned) > 0 || isFolder(cleaned);
}

void MemoryFileSystem::place(const std::string& path, const std::string& content) {
  const std::string cleaned = clean(path);
  // Climbs until it meets a folder that exists; volumes and "." count as such, which ends the
  // climb. Refusals are not consulted, so a test can place a file and also refuse it.
  for (std::string folder = parentFolder(cleaned); !isFolder(folder); folder = parentFolder(folder)) {
    folders_.insert(folder);
  }
  files_[cleaned] = content;
}

std::string MemoryFileSystem::content(const std::string& path) const {
  const auto found = files_.find(clean(path));
  return found == files_.end() ? std::string() : found->second;
}

std::vector<std::string> MemoryFileSystem::listing(const std::string& folder) const {
  const std::string cleaned = clean(folder);
  std::vector<std::string> items;
  for (const std::string& item : folders_) {
    if (isBelow(item, cleaned)) items.push_back(item.substr(cleaned.size() + 1) + "\\");
  }
  for (const auto& file : files_) {
    if (isBelow(file.first, cleaned)) items.push_back(file.first.substr(cleaned.size() + 1));
  }
  // Folders and files were gathered separately, so they are sorted together, with the folders'
  // trailing "\" taking part in the order.
  std::sort(items.begin(), items.end());
  return items;
}

std::vector<std::string> MemoryFileSystem::everything() const {
  std::vector<std::string> items(folders_.begin(), folders_.end());
  for (const auto& file : files_) items.push_back(file.first);
  return items;
}

}  // namespace tovra::testing
