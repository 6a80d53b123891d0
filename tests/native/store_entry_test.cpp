// Entries of the installer's embedded-file store: whole and verified, or refused.
#include "store_entry.hpp"

#include <gtest/gtest.h>

namespace tovra {
namespace {

// Passes the entry as a begin and end pointer; an empty entry gives an empty range.
Status unpack(const std::string& entry, std::string& content) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(entry.data());
  return unpackStoreEntry(bytes, bytes + entry.size(), content);
}

std::string packed(const std::string& content) {
  std::string entry;
  EXPECT_TRUE(packStoreEntry(content, entry).ok());
  return entry;
}

// Covers no bytes, two bytes and a long repetitive text. The leftover text in the output must be
// replaced, not added to.
TEST(StoreEntry, UnpacksWhatWasPacked) {
  std::string large;
  for (int i = 0; i < 200; ++i) large += "rent " + std::to_string(i % 97) + " taka\n";
  for (const std::string& content : {std::string(), std::string("MZ"), large}) {
    std::string unpacked = "left over";
    ASSERT_TRUE(unpack(packed(content), unpacked).ok()) << content.size();
    EXPECT_EQ(unpacked, content);
  }
}

TEST(StoreEntry, RefusesEveryDamage) {
  const std::string good = packed("<!doctype html><title>Tovra</title> and some more text to compress");
  // The oversized header is built with an explicit length of 8, because the literal starts with a
  // zero byte and would otherwise end at once.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"header only", good.substr(0, kStoreEntryHeaderSize)},
      {"stream cut in half", good.substr(0, kStoreEntryHeaderSize + (good.size() - kStoreEntryHeaderSize) / 2)},
      {"last byte missing", good.substr(0, good.size() - 1)},
      {"a byte after the stream", good + "x"},
      {"size beyond what deflate can give", std::string("\0\0\0\0\0\1\0\0", 8) + good.substr(8)},
  };
  // Adds one case for each byte, header included, so no part of an entry may be changed unnoticed.
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string flipped = good;
    flipped[at] ^= 0x10;
    cases.emplace_back("bit flipped in byte " + std::to_string(at), flipped);
  }
  for (const auto& [what, entry] : cases) {
    // A refusal must also clear the output, so a caller never sees old or partial content.
    std::string content = "left over";
    EXPECT_FALSE(unpack(entry, content).ok()) << what;
    EXPECT_EQ(content, "") << what;
  }
}

}  // namespace
}  // namespace tovra
