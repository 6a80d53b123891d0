#pragma once
#include <string>
#include <vector>

namespace tovra::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  void write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;
  // Every file and folder below, as sorted relative paths; folders end in "/".
  std::vector<std::string> listing() const;

 private:
  std::string path_;
};

}  // namespace tovra::testing
