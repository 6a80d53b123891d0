// Prepares a file for the installer's embedded-file store:
//   store_entry INPUT OUTPUT
// OUTPUT = the input's size as 8 little-endian bytes, then the input as one zlib stream.
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: store_entry INPUT OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "store_entry: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string input = buffer.str();

  uLongf packedSize = compressBound(input.size());
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(input.data()),
                input.size(), Z_BEST_COMPRESSION) != Z_OK) {
    std::cerr << "store_entry: compression failed\n";
    return 1;
  }
  packed.resize(packedSize);

  std::string header(8, '\0');
  const std::uint64_t size = input.size();
  for (int i = 0; i < 8; ++i) header[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << header << packed;
  return out ? 0 : 1;
}
