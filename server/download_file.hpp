#pragma once
// A file offered for download that may appear or change while the server runs (the installer):
// read once per change and kept in memory, so every download shares one copy and no request
// reads the disk for more than a look at the file's size and time.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tovra::server {

class DownloadFile {
 public:
  explicit DownloadFile(std::string path) : path_(std::move(path)) {}

  // The file's bytes as they are now, or null when there is no such file.
  std::shared_ptr<const std::string> current();

 private:
  std::string path_;
  std::mutex mutex_;
  std::filesystem::file_time_type read_time_{};
  std::uintmax_t read_size_ = 0;
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace tovra::server
