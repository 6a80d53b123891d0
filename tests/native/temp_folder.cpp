/*
 * Gives tests a uniquely named folder on the real disk, with helpers that take paths relative to
 * it. The constructor creates it and the destructor deletes the whole tree.
 */
#include "temp_folder.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tovra::testing {

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X characters in place, so it needs a writable string that then
  // holds the real name.
  std::string pattern = (fs::temp_directory_path() / "tovra-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Taking an error code keeps remove_all from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& relative, const std::string& content) const {
  const fs::path target = fs::path(path_) / relative;
  fs::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << content;
}

std::string TempFolder::read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> TempFolder::listing() const {
  std::vector<std::string> items;
  for (const auto& item : fs::recursive_directory_iterator(path_)) {
    std::string name = fs::relative(item.path(), path_).generic_string();
    if (item.is_directory()) name += '/';
    items.push_back(name);
  }
  // Directory iteration has no fixed order.
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace tovra::testing
