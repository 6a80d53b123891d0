#include "winpath.hpp"

namespace tovra {

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t volumeNameLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && !isPathSeparator(path[0])) return 2;
  if (path.size() < 3 || !isPathSeparator(path[0]) || !isPathSeparator(path[1])) return 0;
  if ((path[2] == '?' || path[2] == '.') && path.size() >= 4 && isPathSeparator(path[3])) return 4;
  // UNC: two separators, a server name, one separator, a share name.
  std::size_t at = 2;
  while (at < path.size() && !isPathSeparator(path[at])) ++at;
  if (at == 2 || at >= path.size()) return 0;
  ++at;
  std::size_t shareStart = at;
  while (at < path.size() && !isPathSeparator(path[at])) ++at;
  return at == shareStart ? 0 : at;
}

static std::string withBackslashes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

std::string cleanPath(std::string_view path) {
  const std::size_t volumeLength = volumeNameLength(path);
  const std::string volume = withBackslashes(path.substr(0, volumeLength));
  const std::string_view rest = path.substr(volumeLength);
  if (rest.empty()) {
    // A UNC or device prefix alone stands as it is; a bare drive means its current folder.
    return volumeLength > 2 ? volume : volume + ".";
  }

  const bool rooted = isPathSeparator(rest[0]);
  std::string out = rooted ? "\\" : "";
  // out.substr(0, floor) is never taken back by "..": the root, or leading ".." elements.
  std::size_t floor = out.size();
  std::size_t at = 0;
  while (at < rest.size()) {
    if (isPathSeparator(rest[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < rest.size() && !isPathSeparator(rest[end])) ++end;
    const std::string_view element = rest.substr(at, end - at);
    at = end;
    if (element == ".") continue;
    if (element == "..") {
      if (out.size() > floor) {
        std::size_t cut = out.size();
        while (cut > floor && out[cut - 1] != '\\') --cut;
        out.resize(cut > floor ? cut - 1 : floor);
      } else if (!rooted) {
        if (!out.empty()) out += '\\';
        out += "..";
        floor = out.size();
      }
      continue;
    }
    if (out.size() > (rooted ? 1u : 0u)) out += '\\';
    // Keep "a/../c:x" from turning into the drive-relative "c:x".
    if (volumeLength == 0 && out.empty() && element.find(':') != std::string_view::npos) out += ".\\";
    out += element;
  }
  if (out.empty()) out.push_back('.');
  return volume + out;
}

std::string joinPath(std::initializer_list<std::string_view> elements) {
  std::string joined;
  for (std::string_view element : elements) {
    if (element.empty()) continue;
    if (!joined.empty()) joined += '\\';
    joined += element;
  }
  return joined.empty() ? std::string() : cleanPath(joined);
}

std::string parentFolder(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/");
  if (last == std::string_view::npos) return ".";
  if (last == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, last));
}

bool isUnsafeEntryName(std::string_view name) {
  // The system would end the name at a NUL byte: "a\..\0x" would open as "a\..".
  if (name.find('\0') != std::string_view::npos) return true;
  if (name.size() >= 2 && name[0] == '.' && name[1] == '.') return true;
  if (name.size() >= 2 && isPathSeparator(name[0]) && isPathSeparator(name[1])) return true;
  return name.size() >= 3 && name[1] == ':' && isPathSeparator(name[2]);
}

}  // namespace tovra
