/*
 * Extracts small archives onto the real disk and compares what then exists with an exact listing.
 * The helpers write archive.zip into a temporary folder and unpack it into dest inside that
 * folder. The listings cover the outer folder, so a file that landed beside dest instead of in it
 * would be seen.
 */
#include "unzip.hpp"

#include <gtest/gtest.h>

#include "posix/posix_filesystem.hpp"
#include "temp_folder.hpp"
#include "zip_fixtures.hpp"

namespace tovra {
namespace {

using testing::TempFolder;
using testing::archiveOf;
using testing::fileEntry;
using Listing = std::vector<std::string>;

// Extracts the archive file into the "dest" folder inside `work`; returns the status.
Status extractFile(const TempFolder& work, const std::string& archiveName) {
  PosixFileSystem fileSystem;
  std::unique_ptr<ReadableFile> archive;
  Status status = fileSystem.openForReading(work / archiveName, archive);
  if (!status.ok()) return status;
  // Ownership of the open archive passes to unzip.
  return unzip(fileSystem, std::move(archive), work / "dest");
}

// Writes the archive beside a "dest" folder inside `work`, extracts it there and returns the status.
Status extract(const TempFolder& work, const std::vector<ZipWriterEntry>& entries) {
  work.write("archive.zip", archiveOf(entries));
  return extractFile(work, "archive.zip");
}

// Unsafe names are skipped, not treated as errors: extraction succeeds and the entry after them is
// still written.
TEST(Unzip, SkipsNamesThatLeaveTheDestination) {
  const char* unsafeNames[] = {"../x.txt",      "a/../../x.txt",  "..",       "...",       "..data/x",
                               "..\\y.txt",     "a\\..\\..\\y.txt", "C:/x.txt", "c:\\x.txt", "//server/share/x.txt",
                               "\\\\server\\share\\y.txt"};
  TempFolder work;
  std::vector<ZipWriterEntry> entries;
  for (const char* name : unsafeNames) entries.push_back(fileEntry(name, "escaped"));
  // The explicit length keeps the zero byte inside the name; a plain literal would stop there and
  // read `a/..`.
  entries.push_back(fileEntry(std::string("a/..\0/x.txt", 12), "cut short by the system"));
  entries.push_back(fileEntry("inside.txt", "kept"));
  ASSERT_TRUE(extract(work, entries).ok());
  EXPECT_EQ(work.listing(), (Listing{"archive.zip", "dest/", "dest/inside.txt"}));
}

// Names are cleaned before use: a leading slash is taken as the destination itself, and a
// backslash separates folders on this platform too, so `back\slash.txt` becomes a file in `back`.
TEST(Unzip, LandsCleanedNamesInsideTheDestination) {
  TempFolder work;
  ASSERT_TRUE(extract(work, {fileEntry("/x.txt", "root"), fileEntry("a/../b.txt", "b"), fileEntry("a//b/./c.txt", "c"),
                             fileEntry("back\\slash.txt", "s")})
                  .ok());
  EXPECT_EQ(work.listing(), (Listing{"archive.zip", "dest/", "dest/a/", "dest/a/b/", "dest/a/b/c.txt", "dest/b.txt",
                                     "dest/back/", "dest/back/slash.txt", "dest/x.txt"}));
  EXPECT_EQ(work.read("dest/x.txt"), "root");
  EXPECT_EQ(work.read("dest/a/b/c.txt"), "c");
}

// icon.svg comes before the entry of its own folder, so parents are made on demand and an existing
// folder is accepted. `./` cleans to the destination itself and is no error.
TEST(Unzip, CreatesFoldersAsNeeded) {
  TempFolder work;
  ZipWriterEntry attributeFolder = fileEntry("dosfolder", "", 0);
  attributeFolder.versionMadeBy = 20;  // MS-DOS
  // The MS-DOS directory attribute; it marks a folder although the name has no closing slash.
  attributeFolder.externalAttributes = 0x10;
  ZipWriterEntry symlink = fileEntry("link", "target/of/link", 0);
  // Unix keeps the file mode in the upper 16 bits; octal 0120777 is a symbolic link with all
  // permissions.
  symlink.externalAttributes = 0120777u << 16;
  ASSERT_TRUE(extract(work, {fileEntry("assets/icon.svg", "<svg/>"), folderEntry("assets/"), folderEntry("./"),
                             attributeFolder, symlink, folderEntry("empty/")})
                  .ok());
  EXPECT_EQ(work.listing(), (Listing{"archive.zip", "dest/", "dest/assets/", "dest/assets/icon.svg", "dest/dosfolder/",
                                     "dest/empty/", "dest/link"}));
  EXPECT_EQ(work.read("dest/link"), "target/of/link");  // a plain file holding the link text
}

// The second content is shorter on purpose: without truncation the file would read "second longer
// content".
TEST(Unzip, LaterDuplicateOverwrites) {
  TempFolder work;
  ASSERT_TRUE(extract(work, {fileEntry("same.txt", "first, longer content"), fileEntry("same.txt", "second")}).ok());
  EXPECT_EQ(work.read("dest/same.txt"), "second");
}

// Not even dest is created, since folders are made only for entries.
TEST(Unzip, EmptyArchiveWritesNothing) {
  TempFolder work;
  ASSERT_TRUE(extract(work, {}).ok());
  EXPECT_EQ(work.listing(), (Listing{"archive.zip"}));
}

TEST(Unzip, StopsAtTheFirstErrorKeepingWhatCameBefore) {
  ZipWriterEntry wrongCrc = fileEntry("bad.txt", "decompressed bytes");
  wrongCrc.recordedCrc = 0xDEADBEEF;
  // Each listing shows how far extraction came. The unsupported method stops before odd.txt is
  // created, whereas a CRC mismatch is found only after bad.txt is written, so that file stays.
  // `a/..` cleans to the destination folder, which cannot be written as a file.
  const struct {
    const char* what;
    std::vector<ZipWriterEntry> entries;
    Listing after;
  } cases[] = {
      {"unsupported method",
       {fileEntry("before.txt", "b"), fileEntry("odd.txt", "x", 14), fileEntry("after.txt", "a")},
       {"archive.zip", "dest/", "dest/before.txt"}},
      {"CRC mismatch",
       {fileEntry("before.txt", "b"), wrongCrc, fileEntry("after.txt", "a")},
       {"archive.zip", "dest/", "dest/bad.txt", "dest/before.txt"}},
      {"file entry cleaning to the destination", {fileEntry("before.txt", "b"), fileEntry("a/..", "")},
       {"archive.zip", "dest/", "dest/before.txt"}},
      {"file where a folder exists", {folderEntry("x/"), fileEntry("x", "file")}, {"archive.zip", "dest/", "dest/x/"}},
      {"folder where a file exists", {fileEntry("y", "file"), folderEntry("y/")}, {"archive.zip", "dest/", "dest/y"}},
  };
  for (const auto& c : cases) {
    TempFolder work;
    EXPECT_FALSE(extract(work, c.entries).ok()) << c.what;
    EXPECT_EQ(work.listing(), c.after) << c.what;
  }
  TempFolder work;
  ASSERT_FALSE(extract(work, {wrongCrc}).ok());
  EXPECT_EQ(work.read("dest/bad.txt"), "decompressed bytes");  // written before the check failed
}

// The first archive opens but is no ZIP; the second cannot be opened, so unzip is never reached.
// Neither leaves a dest folder.
TEST(Unzip, NotAnArchiveWritesNothing) {
  TempFolder work;
  work.write("archive.zip", "plain text, not an archive");
  EXPECT_FALSE(extractFile(work, "archive.zip").ok());
  EXPECT_FALSE(extractFile(work, "missing.zip").ok());
  EXPECT_EQ(work.listing(), (Listing{"archive.zip"}));
}

}  // namespace
}  // namespace tovra
