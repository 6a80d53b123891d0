#pragma once
#include <cstddef>
#include <string>

#include "status.hpp"

namespace tovra {

// An entry of the installer's embedded-file store: the content's size as 8 little-endian
// bytes, then the content as one zlib stream (whose Adler-32 covers every byte).
constexpr std::size_t kStoreEntryHeaderSize = 8;

// Inflates an entry whole. Fails, leaving `content` empty, when the stream is damaged, cut
// short, followed by other bytes or gives another size than the header says.
Status unpackStoreEntry(const unsigned char* begin, const unsigned char* end, std::string& content);

// Packs a content as an entry (build time and tests).
Status packStoreEntry(const std::string& content, std::string& entry);

}  // namespace tovra
