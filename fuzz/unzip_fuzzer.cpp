// libFuzzer target: any bytes as an archive extracted into C:\dest on a file system in memory.
// Nothing may crash, and nothing may be made anywhere but inside the destination.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "memory_file.hpp"
#include "memory_filesystem.hpp"
#include "unzip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string kDestination = "C:\\dest";
  std::vector<std::string> log;
  tovra::testing::MemoryFileSystem fileSystem(log);
  const auto archive = std::make_shared<tovra::MemoryFile>(std::string(reinterpret_cast<const char*>(data), size));
  (void)tovra::unzip(fileSystem, archive, kDestination);
  for (const std::string& path : fileSystem.everything()) {
    const bool inside = path == kDestination || path.rfind(kDestination + "\\", 0) == 0;
    if (!inside) {
      std::fprintf(stderr, "made outside the destination: %s\n", path.c_str());
      std::abort();
    }
  }
  return 0;
}
