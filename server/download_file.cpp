#include "download_file.hpp"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace tovra::server {

std::shared_ptr<const std::string> DownloadFile::current() {
  std::error_code error;
  auto status = fs::status(path_, error);
  if (error || !fs::is_regular_file(status)) return nullptr;
  auto time = fs::last_write_time(path_, error);
  auto size = fs::file_size(path_, error);
  if (error) return nullptr;
  std::lock_guard lock(mutex_);
  if (bytes_ && time == read_time_ && size == read_size_) return bytes_;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return nullptr;
  auto bytes = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file still being written is served as read; the next look sees its final size and reads it again.
  bytes_ = bytes;
  read_time_ = time;
  read_size_ = size;
  return bytes_;
}

}  // namespace tovra::server
