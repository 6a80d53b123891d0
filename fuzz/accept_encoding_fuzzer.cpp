// libFuzzer target: any bytes as a request's Accept-Encoding, with every set of compressed copies a
// file may have. The choice is identity or a kept coding, and a compressed one only when the header
// names it or "*"; nothing may throw or read past the header.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "content_coding.hpp"

using namespace tovra::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string header(reinterpret_cast<const char*>(data), size);
  std::string lower = header;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::vector<std::vector<ContentCoding>> kept_sets = {
      {}, {ContentCoding::gzip}, {ContentCoding::br}, {ContentCoding::gzip, ContentCoding::br}};
  for (const auto& kept : kept_sets) {
    ContentCoding chosen = choose_coding(header, kept);
    if (chosen == ContentCoding::identity) continue;
    if (std::find(kept.begin(), kept.end(), chosen) == kept.end()) std::abort();
    if (lower.find(coding_token(chosen)) == std::string::npos && lower.find('*') == std::string::npos) std::abort();
  }
  return 0;
}
