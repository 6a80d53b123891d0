#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace tovra {

// Lexical Windows path rules on UTF-8 text; nothing here touches the disk.

bool isPathSeparator(char c);

// Length of the volume name at the start: a drive ("C:"), a UNC prefix
// ("\\server\share") or a device prefix ("\\?\", "\\.\"); 0 when there is none.
std::size_t volumeNameLength(std::string_view path);

// "/" and "\" both separate; the result uses "\", collapses separator runs,
// drops "." elements and trailing separators, resolves ".." lexically.
std::string cleanPath(std::string_view path);

// Joins the non-empty elements with "\" and cleans the result.
std::string joinPath(std::initializer_list<std::string_view> elements);

// The folder part of a path: everything before the last separator ("." when there is none).
std::string parentFolder(std::string_view path);

// Archive entry names that would land outside the destination: a cleaned name
// starting with "..", an absolute one (UNC/device, or a drive followed by a separator), or one
// holding a NUL byte, where the system would cut it short.
bool isUnsafeEntryName(std::string_view cleanedName);

}  // namespace tovra
