// Packs the web application into payload.zip in the fixed entry order:
//   make_payload ENTRY_LIST WEBAPP_FOLDER OUTPUT
// Every entry is stored, not deflated: the installer's store compresses the whole archive as
// one stream, which also finds what the files share. The same files always give the same bytes. The folder src/ holds the sources app.js and sw.js are built
// from and never ships, nor do the compressed copies the build makes for the server.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zip_writer.hpp"

namespace fs = std::filesystem;

static bool readWhole(const fs::path& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  content = buffer.str();
  return true;
}

// The build's gzip and brotli copies of listed files are the account server's; the installed app
// reads the files themselves.
static bool isCompressedCopy(const std::string& name, const std::set<std::string>& listed) {
  for (const std::string suffix : {".gz", ".br"}) {
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        listed.count(name.substr(0, name.size() - suffix.size())))
      return true;
  }
  return false;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_payload ENTRY_LIST WEBAPP_FOLDER OUTPUT\n";
    return 2;
  }
  const fs::path webapp = argv[2];
  std::ifstream list(argv[1]);
  std::vector<tovra::ZipWriterEntry> entries;
  std::set<std::string> listed;
  for (std::string name; std::getline(list, name);) {
    if (name.empty()) continue;
    listed.insert(name);
    if (name.back() == '/') {
      entries.push_back(tovra::folderEntry(name));
      continue;
    }
    tovra::ZipWriterEntry entry;
    entry.name = name;
    entry.method = 0;
    // A missing file (app.js not built, say) would make an installer that installs a broken page.
    if (!readWhole(webapp / name, entry.content)) {
      std::cerr << "make_payload: " << name << " is missing from " << webapp << "\n";
      return 1;
    }
    entries.push_back(std::move(entry));
  }

  // Anything in the folder that the list does not name would silently not ship.
  bool unlisted = false;
  for (auto item = fs::recursive_directory_iterator(webapp); item != fs::recursive_directory_iterator(); ++item) {
    std::string name = fs::relative(item->path(), webapp).generic_string();
    if (name == "src") {
      item.disable_recursion_pending();
      continue;
    }
    if (item->is_directory()) name += '/';
    if (!listed.count(name) && !isCompressedCopy(name, listed)) {
      std::cerr << "make_payload: " << name << " is in " << webapp << " but not in the entry list\n";
      unlisted = true;
    }
  }
  if (unlisted) return 1;

  std::string archive;
  tovra::Status status = tovra::buildZip(entries, archive);
  if (!status.ok()) {
    std::cerr << "make_payload: " << status.reason() << "\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  if (!out) {
    std::cerr << "make_payload: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
