// The shipped payload.zip: the fixed entry order, a folder entry first, every entry stored (the
// installer's store compresses the archive as a whole), and the same bytes on every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "posix/posix_filesystem.hpp"
#include "temp_folder.hpp"
#include "zip_reader.hpp"

namespace tovra {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers need a check of
// their own where that matters.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(Payload, HoldsTheWebApplicationInItsFixedOrder) {
  PosixFileSystem fileSystem;
  std::unique_ptr<ReadableFile> file;
  ASSERT_TRUE(fileSystem.openForReading(TOVRA_PAYLOAD_ZIP, file).ok());
  std::unique_ptr<ZipReader> reader;
  // The reader takes over the open file, so `file` must not be used after this.
  ASSERT_TRUE(ZipReader::open(std::move(file), reader).ok());

  std::vector<std::string> expected;
  std::istringstream list(readFile(TOVRA_ENTRY_LIST));
  for (std::string line; std::getline(list, line);) {
    if (!line.empty()) expected.push_back(line);
  }
  // Also catches an entry list that could not be read, which would otherwise count as no expected
  // names. Adding or removing a listed file means changing this number.
  ASSERT_EQ(expected.size(), 15u);
  std::vector<std::string> names;
  for (const ZipEntry& entry : reader->entries()) names.push_back(entry.name);
  ASSERT_EQ(names, expected);

  const ZipEntry& folder = reader->entries()[0];
  EXPECT_TRUE(folder.isFolder());
  EXPECT_EQ(folder.method, 0);
  EXPECT_EQ(folder.uncompressedSize, 0u);
  // Starts at 1 because entry 0 is the folder checked above; the others must all be stored files.
  for (std::size_t i = 1; i < reader->entries().size(); ++i) {
    const ZipEntry& entry = reader->entries()[i];
    EXPECT_FALSE(entry.isFolder()) << entry.name;
    EXPECT_EQ(entry.method, 0) << entry.name;
    std::unique_ptr<ZipEntryStream> stream;
    ASSERT_TRUE(reader->openEntry(entry, stream).ok());
    // One byte more than the recorded size keeps the buffer non-empty for an empty entry, so that
    // a read of 0 bytes can only mean the end.
    std::string content(entry.uncompressedSize + 1, '\0');
    std::size_t length = 0;
    std::string whole;
    // The last read, which gives 0 bytes, must succeed too; a failure reported only at the end of
    // the data still fails the test.
    do {
      ASSERT_TRUE(stream->read(content.data(), content.size(), length).ok()) << entry.name;
      whole.append(content.data(), length);
    } while (length > 0);
    EXPECT_EQ(whole, readFile(std::string(TOVRA_WEBAPP_DIR) + "/" + entry.name)) << entry.name;
  }
}

// Packs the same inputs again into a fresh folder, so anything that varies between runs and gets
// into the archive shows up as a difference.
TEST(Payload, SameFilesGiveTheSameBytes) {
  testing::TempFolder folder;
  const std::string command = std::string(TOVRA_MAKE_PAYLOAD) + " " + TOVRA_ENTRY_LIST + " " + TOVRA_WEBAPP_DIR + " " +
                              (folder / "again.zip");
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readFile(folder / "again.zip"), readFile(TOVRA_PAYLOAD_ZIP));
}

// A copy of the web application folder changed by `change`, packed; gives make_payload's status.
int packChangedCopy(const std::function<void(const std::filesystem::path&)>& change) {
  // Changes are made to a temporary copy, which leaves the real web application untouched and is
  // removed on return. Error output is discarded because several callers expect a refusal.
  testing::TempFolder folder;
  const std::filesystem::path copy = folder / "webapp";
  std::filesystem::copy(TOVRA_WEBAPP_DIR, copy, std::filesystem::copy_options::recursive);
  change(copy);
  const std::string command = std::string(TOVRA_MAKE_PAYLOAD) + " " + TOVRA_ENTRY_LIST + " " + copy.string() + " " +
                              (folder / "out.zip") + " 2>/dev/null";
  return std::system(command.c_str());
}

TEST(Payload, RefusesAnUnlistedOrMissingFileAndLeavesTheSourcesOut) {
  namespace fs = std::filesystem;
  // The unchanged copy must pack, or the refusals below would prove nothing.
  EXPECT_EQ(packChangedCopy([](const fs::path&) {}), 0);
  // The stream creates no folders, so src has to exist in the copied application for this file to
  // appear.
  EXPECT_EQ(packChangedCopy([](const fs::path& dir) { std::ofstream(dir / "src" / "extra.js") << "x"; }), 0);
  EXPECT_NE(packChangedCopy([](const fs::path& dir) { std::ofstream(dir / "notes.txt") << "x"; }), 0);
  // The server's compressed copies of listed files stay behind; of anything else they stop the build.
  EXPECT_EQ(packChangedCopy([](const fs::path& dir) { std::ofstream(dir / "index.html.gz") << "x"; }), 0);
  EXPECT_NE(packChangedCopy([](const fs::path& dir) { std::ofstream(dir / "notes.txt.gz") << "x"; }), 0);
  // An unlisted folder is refused even when it is empty.
  EXPECT_NE(packChangedCopy([](const fs::path& dir) { fs::create_directory(dir / "assets" / "more"); }), 0);
  EXPECT_NE(packChangedCopy([](const fs::path& dir) { fs::remove(dir / "app.js"); }), 0);
}

}  // namespace
}  // namespace tovra
