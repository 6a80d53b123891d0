// Packs a file as an entry of the installer's embedded-file store (core/store_entry.hpp):
//   store_entry INPUT OUTPUT [truncated|bit-flipped]
// The damaged forms are for test installers, which must refuse such an entry at run time:
// "truncated" keeps the first half of the zlib stream, "bit-flipped" flips one bit in its middle.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "store_entry.hpp"

int main(int argc, char** argv) {
  const std::string damage = argc == 4 ? argv[3] : "";
  if ((argc != 3 && argc != 4) || (argc == 4 && damage != "truncated" && damage != "bit-flipped")) {
    std::cerr << "usage: store_entry INPUT OUTPUT [truncated|bit-flipped]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "store_entry: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();

  std::string entry;
  const tovra::Status status = tovra::packStoreEntry(buffer.str(), entry);
  if (!status.ok()) {
    std::cerr << "store_entry: " << status.reason() << "\n";
    return 1;
  }
  const std::size_t streamLength = entry.size() - tovra::kStoreEntryHeaderSize;
  if (damage == "truncated") entry.resize(tovra::kStoreEntryHeaderSize + streamLength / 2);
  if (damage == "bit-flipped") entry[tovra::kStoreEntryHeaderSize + streamLength / 2] ^= 0x10;

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << entry;
  return out ? 0 : 1;
}
