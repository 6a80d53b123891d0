// Extracts an archive with the installer's own extraction code, so it can be timed against other tools:
//   tovra_unzip ARCHIVE DESTINATION
#include <iostream>

#include "posix/posix_filesystem.hpp"
#include "unzip.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tovra_unzip ARCHIVE DESTINATION\n";
    return 2;
  }
  tovra::PosixFileSystem fileSystem;
  std::unique_ptr<tovra::ReadableFile> archive;
  tovra::Status status = fileSystem.openForReading(argv[1], archive);
  if (status.ok()) status = tovra::unzip(fileSystem, std::move(archive), argv[2]);
  if (!status.ok()) {
    std::cerr << "tovra_unzip: " << status.reason() << "\n";
    return 1;
  }
  return 0;
}
