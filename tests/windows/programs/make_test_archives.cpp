// Writes the archives the Windows tests feed to the real programs:
//   make_test_archives PAYLOAD_ZIP OUTPUT_FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "zip_writer.hpp"

namespace fs = std::filesystem;

static bool writeFile(const fs::path& path, const std::string& bytes) {
  // Binary mode keeps Windows from turning newline bytes into CR LF, which would corrupt the
  // archives.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The payload with the last entry's recorded CRC-32 spoiled: extraction stops there.
static std::string damageLastEntry(std::string archive) {
  // Central directory records follow the entries' data, so searching from the end finds the last
  // one. The length 4 is the whole signature.
  const std::size_t record = archive.rfind(std::string("PK\x01\x02", 4));
  // The CRC-32 field starts 16 bytes into the record. Flipping all eight bits of its first byte
  // guarantees a different value.
  if (record != std::string::npos) archive[record + 16] = static_cast<char>(archive[record + 16] ^ 0xFF);
  return archive;
}

// Mixes names that climb out or are absolute with ones that merely look odd, such as
// "..data/escaped8.txt" and "a/../b.txt", which stay inside.
static std::string hostileNames() {
  std::vector<tovra::ZipWriterEntry> entries;
  for (const char* name : {"../escaped1.txt", "a/../../escaped2.txt", "..\\escaped3.txt", "C:/escaped4.txt",
                           "C:\\escaped5.txt", "//server/share/escaped6.txt", "\\\\?\\C:\\escaped7.txt",
                           "..data/escaped8.txt", "/rooted.txt", "a/../b.txt", "a//b/./c.txt",
                           "back\\slash.txt", "\xE0\xA6\x95\xE0\xA6\xBE.txt"}) {
    tovra::ZipWriterEntry entry;
    entry.name = name;
    // Each file contains its own entry name, so an extracted file shows which entry produced it.
    entry.content = name;
    entries.push_back(entry);
  }
  std::string archive;
  (void)tovra::buildZip(entries, archive);
  return archive;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_test_archives PAYLOAD_ZIP OUTPUT_FOLDER\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream payload;
  payload << in.rdbuf();
  const fs::path out = argv[2];
  fs::create_directories(out);
  // Stops at the first failed write. The truncated archive keeps only the first half of the bytes,
  // which loses the end record a ZIP reader starts from.
  const bool written = writeFile(out / "damaged-payload.zip", damageLastEntry(payload.str())) &&
                       writeFile(out / "hostile-names.zip", hostileNames()) &&
                       writeFile(out / "truncated.zip", payload.str().substr(0, payload.str().size() / 2)) &&
                       writeFile(out / "not-a-zip.zip", "just text");
  return written ? 0 : 1;
}
