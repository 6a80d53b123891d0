/*
 * Builds small archives in memory, writes them to a temporary folder and reads them back through
 * ZipReader, some of them damaged first. Opening and reading are checked apart: a broken directory
 * must fail in openArchive, while a broken entry must open and then fail in readAll. The damage is
 * done by patching bytes at fixed offsets of the ZIP records, so those tests depend on the layout
 * the writer produces: no archive comment, and no extra fields where a record's length is
 * computed. Each archive goes through the file system, so the reader works on a real file.
 */
#include "zip_reader.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include "zip_format.hpp"

#include "posix/posix_filesystem.hpp"
#include "temp_folder.hpp"
#include "zip_fixtures.hpp"

namespace tovra {
namespace {

using testing::TempFolder;
using testing::archiveOf;
using testing::fileEntry;

// Opens archive bytes written to a temporary file; returns the open status.
Status openArchive(const TempFolder& folder, const std::string& bytes, std::unique_ptr<ZipReader>& reader) {
  // The file system object ends with this function, while the opened file moves on into the
  // reader. What the reader needs later must therefore come with the file.
  folder.write("archive.zip", bytes);
  PosixFileSystem fileSystem;
  std::unique_ptr<ReadableFile> file;
  Status status = fileSystem.openForReading(folder / "archive.zip", file);
  if (!status.ok()) return status;
  return ZipReader::open(std::move(file), reader);
}

// Appends to content without clearing it, so callers pass an empty string. After a failure,
// content still holds the bytes that came before it.
Status readAll(ZipReader& reader, const ZipEntry& entry, std::string& content) {
  std::unique_ptr<ZipEntryStream> stream;
  Status status = reader.openEntry(entry, stream);
  if (!status.ok()) return status;
  char buffer[7];  // small, to cross chunk edges
  for (;;) {
    std::size_t length = 0;
    status = stream->read(buffer, sizeof buffer, length);
    // An ok status with length 0 is the end of the entry, so one return serves both the end and a
    // failure. With reads that fill the buffer, the 12 bytes of "stored bytes" come as 7, then 5,
    // then 0.
    if (!status.ok() || length == 0) return status;
    content.append(buffer, length);
  }
}

TEST(ZipReader, ReadsStoredDeflatedAndDataDescriptorEntries) {
  TempFolder folder;
  ZipWriterEntry described = fileEntry("described.txt", std::string(5000, 'd'));
  // In the ZIP format a data descriptor puts the CRC and sizes after the data, so this entry
  // covers a reader that cannot count on finding them in the local header.
  described.dataDescriptor = true;
  const std::string big(300000, 'x');
  std::unique_ptr<ZipReader> reader;
  ASSERT_TRUE(openArchive(folder,
                          archiveOf({fileEntry("stored.txt", "stored bytes", 0), fileEntry("deflated.txt", big),
                                     described, fileEntry("empty.txt", "", 8), fileEntry("empty0.txt", "", 0)}),
                          reader)
                  .ok());
  // Listed in the order the entries were written, because the loop below pairs the two lists by
  // index. The empty entries come in both methods: an empty deflate stream still has bytes to
  // decode, an empty stored one has none.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"stored.txt", "stored bytes"}, {"deflated.txt", big}, {"described.txt", std::string(5000, 'd')},
      {"empty.txt", ""}, {"empty0.txt", ""}};
  // Must stop the test on a mismatch, since the loop indexes entries() up to expected.size().
  ASSERT_EQ(reader->entries().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ZipEntry& entry = reader->entries()[i];
    EXPECT_EQ(entry.name, expected[i].first);
    std::string content;
    Status status = readAll(*reader, entry, content);
    EXPECT_TRUE(status.ok()) << entry.name << ": " << status.reason();
    EXPECT_EQ(content, expected[i].second) << entry.name;
  }
}

TEST(ZipReader, FolderEntriesByNameOrAttributes) {
  auto withAttributes = [](const char* name, unsigned system, std::uint32_t attributes) {
    ZipWriterEntry entry = fileEntry(name, "", 0);
    // The high byte of this field names the system that made the entry, and that decides how the
    // external attributes are read. System 3 gives (3 << 8) | 20 = 0x0314.
    entry.versionMadeBy = static_cast<std::uint16_t>((system << 8) | 20);
    entry.externalAttributes = attributes;
    return entry;
  };
  // A trailing slash makes a folder even with the regular-file mode 0100644. Otherwise systems 0,
  // 11 and 14 go by the DOS bit 0x10, and systems 3 and 19 by the Unix mode in the upper 16 bits,
  // where 0040755 is a directory and 0120777 a symbolic link. Each kind ignores the other's
  // marking, and system 10 is a folder by neither, though it carries both.
  const struct {
    ZipWriterEntry entry;
    bool folder;
  } cases[] = {
      {folderEntry("assets/"), true},
      {withAttributes("slash/", 3, 0100644u << 16), true},
      {withAttributes("dos", 0, 0x10), true},
      {withAttributes("ntfs", 11, 0x10), true},
      {withAttributes("vfat", 14, 0x10), true},
      {withAttributes("unix", 3, 0040755u << 16), true},
      {withAttributes("osx", 19, 0040700u << 16), true},
      {withAttributes("unix-with-dos-bit-only", 3, 0x10), false},
      {withAttributes("dos-with-unix-mode-only", 0, 0040755u << 16), false},
      {withAttributes("symlink", 3, 0120777u << 16), false},
      {withAttributes("plain", 0, 0x20), false},
      {withAttributes("other-system", 10, 0x10 | (0040755u << 16)), false},
  };
  std::vector<ZipWriterEntry> entries;
  for (const auto& c : cases) entries.push_back(c.entry);
  TempFolder folder;
  std::unique_ptr<ZipReader> reader;
  ASSERT_TRUE(openArchive(folder, archiveOf(entries), reader).ok());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The index ties an entry to its case, so entries must keep the order in which cases were
    // pushed.
    EXPECT_EQ(reader->entries()[i].isFolder(), cases[i].folder) << cases[i].entry.name;
  }
}

// The archive with its first central record repeated `copies` times, all pointing at one stream.
std::string withRepeatedRecord(const std::string& archive, unsigned copies) {
  // Finds the first central record by its signature, so the entry data before it must not contain
  // these four bytes.
  const std::size_t directory = archive.find("PK\x01\x02");
  // A central record has 46 fixed bytes, then the name, whose length stands at offset 28. For
  // "bomb.txt" that is 46 + 8 = 54. Extra fields and record comments are not counted, so the
  // record must have none.
  const std::size_t recordSize = 46 + zip::readLe16(reinterpret_cast<const unsigned char*>(archive.data()) + directory + 28);
  // The end record is 22 bytes long when the archive has no comment, which this helper requires.
  const std::size_t end = archive.size() - 22;
  std::string out = archive.substr(0, end);
  // The copies go after the existing directory and before the end record. The directory's start
  // does not move, so the offset kept in the end record stays right.
  for (unsigned i = 0; i < copies; ++i) out += archive.substr(directory, recordSize);
  std::string record = archive.substr(end);
  const unsigned entries = zip::readLe16(reinterpret_cast<const unsigned char*>(record.data()) + 10) + copies;
  const auto size = static_cast<std::uint32_t>(out.size() - directory);
  // The entry count stands twice, at offsets 8 and 10, as two little-endian bytes each, so it must
  // stay below 65536. One entry plus 499 copies is 500 = 0x01F4, written as F4 01.
  for (int i = 0; i < 2; ++i) record[8 + i] = record[10 + i] = static_cast<char>((entries >> (8 * i)) & 0xFF);
  // The directory size takes four little-endian bytes at offset 12. It has to match the longer
  // directory, or the archive could be refused for a wrong size instead of for its shared stream.
  for (int i = 0; i < 4; ++i) record[12 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return out + record;
}

TEST(ZipReader, RefusesWhatIsNotAWholeArchive) {
  const std::string good = archiveOf({fileEntry("a.txt", "alpha"), fileEntry("b.txt", "beta")});
  std::string runsIntoNext = good;
  // Offset 20 is the low byte of the compressed size. The text is so short that the higher bytes
  // are zero, so the recorded size becomes exactly 60.
  runsIntoNext[good.find("PK\x01\x02") + 20] = 60;  // a.txt's compressed size reaches b.txt's header
  std::string badDirectoryOffset = good;
  badDirectoryOffset[good.size() - 6] = '\x7f';  // central directory offset points past the end
  std::string badSignature = good;
  // Changes the third of the four signature bytes of the first central record and leaves the end
  // record whole, so the damage shows only when the directory itself is read.
  badSignature[good.find("PK\x01\x02") + 2] = 'X';
  // The end record standing alone claims 5 entries in 16 bytes of directory, with nothing before
  // it. Its length, 22, is given explicitly because the text holds zero bytes that would otherwise
  // end it.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"text file", "this is not a zip archive at all, just some words"},
      {"cut before the end record", good.substr(0, good.size() - 10)},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"directory outside", badDirectoryOffset},
      {"damaged directory record", badSignature},
      {"end record alone with entries claimed", std::string("PK\x05\x06\0\0\0\0\x05\0\x05\0\x10\0\0\0\0\0\0\0\0\0", 22)},
      {"500 records sharing one stream",
       withRepeatedRecord(archiveOf({fileEntry("bomb.txt", std::string(100 * 1024, 'z'))}), 499)},
      {"data running into the next entry", runsIntoNext},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    std::unique_ptr<ZipReader> reader;
    EXPECT_FALSE(openArchive(folder, c.bytes, reader).ok()) << c.what;
  }
}

TEST(ZipReader, AFakeEndRecordAtTheEndOfTheCommentDoesNotHideTheArchive) {
  // Each fake ends exactly at the end of the file, so a search backwards for the end signature
  // meets it first. The last one claims one entry with a 46-byte directory at offset 16, where no
  // central record begins, so the claim has to be checked against the directory before it is
  // believed.
  const std::string fakes[] = {
      std::string("PK\x05\x06", 4) + std::string(18, '\0'),  // an empty archive
      "a comment, then " + std::string("PK\x05\x06", 4) + std::string(18, '\0'),
      std::string("PK\x05\x06\0\0\0\0\x01\0\x01\0\x2e\0\0\0\x10\0\0\0\0\0", 22),
  };
  for (const std::string& comment : fakes) {
    std::string archive = archiveOf({fileEntry("a.txt", "alpha")});
    // The last two bytes of the end record hold the comment length. They must be set before the
    // comment is appended, while they are still at the end. The longest comment here is 16 + 22 =
    // 38 bytes, so the low byte is enough.
    archive[archive.size() - 2] = static_cast<char>(comment.size());
    archive += comment;
    TempFolder folder;
    std::unique_ptr<ZipReader> reader;
    ASSERT_TRUE(openArchive(folder, archive, reader).ok()) << comment;
    ASSERT_EQ(reader->entries().size(), 1u);
    std::string content;
    EXPECT_TRUE(readAll(*reader, reader->entries()[0], content).ok());
    EXPECT_EQ(content, "alpha");
  }
}

TEST(ZipReader, StreamsOutliveTheirReaderAndEntry) {
  TempFolder folder;
  std::unique_ptr<ZipReader> reader;
  ASSERT_TRUE(openArchive(folder, archiveOf({fileEntry("d.txt", std::string(5000, 'd')), fileEntry("s.txt", "s", 0)}),
                          reader)
                  .ok());
  std::vector<std::unique_ptr<ZipEntryStream>> streams(2);
  for (std::size_t i = 0; i < 2; ++i) {
    // The copy dies at the end of each turn, so a stream that kept a reference to its entry would
    // be left dangling.
    const ZipEntry copy = reader->entries()[i];
    ASSERT_TRUE(reader->openEntry(copy, streams[i]).ok());
  }
  // The reader goes before a single byte is read, so each stream must itself keep alive the file
  // it reads from.
  reader.reset();
  const std::string expected[] = {std::string(5000, 'd'), "s"};
  for (std::size_t i = 0; i < 2; ++i) {
    std::string content;
    char buffer[100];
    std::size_t length = 0;
    // Reads until an ok read gives nothing. If the reads fill the buffer, 5000 bytes take 50 of
    // them and then one of length 0.
    do {
      ASSERT_TRUE(streams[i]->read(buffer, sizeof buffer, length).ok());
      content.append(buffer, length);
    } while (length > 0);
    EXPECT_EQ(content, expected[i]);
  }
}

TEST(ZipReader, ReadsGiveWhatTheyWroteAtAnyCapacity) {
  // More than inflate fills in one call, without committing memory: only the first bytes are touched.
  const std::size_t huge = (std::size_t{1} << 30) + 4096;
  void* mapped = mmap(nullptr, huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  TempFolder folder;
  std::unique_ptr<ZipReader> reader;
  ASSERT_TRUE(openArchive(folder, archiveOf({fileEntry("d.txt", "deflated"), fileEntry("s.txt", "stored", 0)}), reader)
                  .ok());
  for (const ZipEntry& entry : reader->entries()) {
    std::unique_ptr<ZipEntryStream> stream;
    ASSERT_TRUE(reader->openEntry(entry, stream).ok());
    // Starts at a value no correct read leaves here, so the check for 0 below proves that even the
    // failing read sets the length.
    std::size_t length = 99;
    // Length 0 with an ok status means the end, so a read with no capacity must fail; otherwise a
    // caller would take an unread entry for a finished one.
    EXPECT_FALSE(stream->read(mapped, 0, length).ok()) << entry.name << ": a read into no room is no end";
    EXPECT_EQ(length, 0u);
    // The whole entry is expected from this one read, and the failed read before it must not have
    // used up any data.
    ASSERT_TRUE(stream->read(mapped, huge, length).ok()) << entry.name;
    EXPECT_EQ(std::string(static_cast<char*>(mapped), length), entry.name == "d.txt" ? "deflated" : "stored");
    // After the last byte the stream must go on to report a clean end, not an error.
    ASSERT_TRUE(stream->read(mapped, huge, length).ok()) << entry.name;
    EXPECT_EQ(length, 0u);
  }
  munmap(mapped, huge);
}

TEST(ZipReader, EmptyArchiveHasNoEntries) {
  TempFolder folder;
  std::unique_ptr<ZipReader> reader;
  // An archive without entries is a valid one, unlike the empty file that is refused above.
  ASSERT_TRUE(openArchive(folder, archiveOf({}), reader).ok());
  EXPECT_TRUE(reader->entries().empty());
}

TEST(ZipReader, EntryStreamsFailOnDamage) {
  ZipWriterEntry wrongCrc = fileEntry("crc.txt", "content");
  wrongCrc.recordedCrc = 0x12345678;
  ZipWriterEntry longerThanRecorded = fileEntry("long.txt", std::string(1000, 'l'));
  // The stream unpacks to 1000 bytes while the records say 10, so the reader must not quietly stop
  // at the recorded size.
  longerThanRecorded.recordedSize = 10;
  ZipWriterEntry shorterThanRecorded = fileEntry("short.txt", "short", 0);
  // A stored entry has equal compressed and uncompressed sizes; here 5 bytes of data stand against
  // a recorded 50.
  shorterThanRecorded.recordedSize = 50;
  ZipWriterEntry storedWrongCrc = fileEntry("stored-crc.txt", "content", 0);
  storedWrongCrc.recordedCrc = 1;
  const struct {
    const char* what;
    ZipWriterEntry entry;
  } cases[] = {
      {"CRC mismatch", wrongCrc},
      {"stored CRC mismatch", storedWrongCrc},
      {"more data than recorded", longerThanRecorded},
      {"stored sizes differ", shorterThanRecorded},
      {"unsupported method", fileEntry("bzip2.txt", "content", 12)},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    std::unique_ptr<ZipReader> reader;
    // Opening has to succeed, since the directory is readable and the fault lies in one entry.
    // That also holds for method 12, which is refused only when the entry is asked for.
    ASSERT_TRUE(openArchive(folder, archiveOf({c.entry}), reader).ok()) << c.what;
    std::string content;
    EXPECT_FALSE(readAll(*reader, reader->entries()[0], content).ok()) << c.what;
  }
}

TEST(ZipReader, GarbledDeflateDataFailsWithoutHanging) {
  const std::string content = "the quick brown fox jumps over the lazy dog, again and again and again";
  const std::string good = archiveOf({fileEntry("a.txt", content)});
  // A local header has 30 fixed bytes, followed here by the five characters of "a.txt", so the
  // compressed data starts at 35.
  const std::size_t dataStart = 30 + 5;
  for (std::size_t at = dataStart; at < good.find("PK\x01\x02"); ++at) {
    // The masks flip the lowest bit, the highest bit and all eight bits; 0x4B, for instance,
    // becomes 0x4A, 0xCB and 0xB4.
    for (const char flip : {'\x01', '\x80', '\xff'}) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ flip);
      TempFolder folder;
      std::unique_ptr<ZipReader> reader;
      // Only compressed data was changed, so the directory still reads well and the damage is left
      // for the stream to find.
      ASSERT_TRUE(openArchive(folder, bad, reader).ok());
      std::string read;
      // A changed byte may still decode as deflate, to other text; then the recorded size or the
      // CRC has to give it away. Some bytes may already have been handed out by then.
      EXPECT_FALSE(readAll(*reader, reader->entries()[0], read).ok()) << "byte " << at;
    }
  }
}

}  // namespace
}  // namespace tovra
