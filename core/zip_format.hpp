/*
 * Holds the constants for parsing ZIP records and two little-endian readers, which build values
 * byte by byte so that neither alignment nor the machine's byte order matters.
 */
#pragma once
#include <cstdint>

namespace tovra::zip {

// Record signatures and fixed sizes of the ZIP format.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDataDescriptorSignature = 0x08074b50;
// The fixed part only; the name and the other variable fields follow it.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndOfCentralDirectorySize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8 = 0x0800;

// Upper byte of "version made by".
constexpr unsigned kSystemMsDos = 0;
constexpr unsigned kSystemUnix = 3;
constexpr unsigned kSystemNtfs = 11;
constexpr unsigned kSystemVfat = 14;
constexpr unsigned kSystemOsX = 19;

constexpr std::uint32_t kDosDirectoryAttribute = 0x10;
// Applied to the mode in the upper 16 bits of the external attributes: 0040755 gives 0040000, a
// folder.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixDirectory = 0040000;

inline std::uint16_t readLe16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; as an int, a top byte of 0x80 or more would run into the
// sign bit.
inline std::uint32_t readLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace tovra::zip
