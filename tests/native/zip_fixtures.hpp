/*
 * Turns names and contents into the bytes of a ZIP archive in memory, so that a test can describe
 * entries as plain values and then write, damage or extend the resulting string.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip_writer.hpp"

namespace tovra::testing {

// Method 8 is deflate and 0 is stored in the ZIP format; another number is passed on as given,
// which lets a test ask for an unsupported one.
inline ZipWriterEntry fileEntry(const std::string& name, const std::string& content, std::uint16_t method = 8) {
  ZipWriterEntry entry;
  entry.name = name;
  entry.content = content;
  entry.method = method;
  return entry;
}

inline std::string archiveOf(const std::vector<ZipWriterEntry>& entries) {
  std::string bytes;
  // A failed build marks the test as failed but does not stop it; the caller still gets whatever
  // bytes were produced.
  EXPECT_TRUE(buildZip(entries, bytes).ok());
  return bytes;
}

}  // namespace tovra::testing
