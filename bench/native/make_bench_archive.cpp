// Writes the extraction benchmark's archive: about 50 MB of text and incompressible data in
// files from a few KB to a few MB, in nested folders. The same bytes on every run.
//   make_bench_archive OUTPUT
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "zip_writer.hpp"

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Both ends are included: between(1, 4) takes next() % 4, which is 0 to 3, and adds 1. high must
  // not be below low.
  std::size_t between(std::size_t low, std::size_t high) { return low + next() % (high - low + 1); }

 private:
  std::uint64_t state_;
};

// Built once, on the first call, from a generator of its own with a fixed seed, so building it
// takes no draws from the Random that shapes the files. The same word may occur more than once.
const std::vector<std::string>& vocabulary() {
  static const std::vector<std::string> words = [] {
    const char* syllables[] = {"ba", "ra", "ta", "ka", "ma", "no", "li", "sha", "de", "pu", "gor", "nim",
                               "tar", "lo", "vi", "chan", "dra", "ker", "ul", "sen"};
    Random random(7);
    std::vector<std::string> made;
    for (int i = 0; i < 600; ++i) {
      std::string word;
      // The number of syllables is drawn once, when the loop starts; each pass then draws one
      // syllable.
      for (std::size_t parts = random.between(1, 4); parts > 0; --parts) word += syllables[random.next() % 20];
      made.push_back(word);
    }
    return made;
  }();
  return words;
}

// Prose and code-like lines, compressible about as much as the web app's own files.
std::string text(Random& random, std::size_t size) {
  const auto& words = vocabulary();
  std::string out;
  // The extra room is for the last line, which may run past size; a longer overshoot only makes
  // the string grow.
  out.reserve(size + 128);
  while (out.size() < size) {
    // About one line in three looks like code, the others like sentences.
    if (random.next() % 3 == 0) {
      out += "  const " + words[random.next() % words.size()] + " = " + words[random.next() % words.size()] + "(" +
             std::to_string(random.next() % 10000) + ");\n";
      continue;
    }
    for (std::size_t count = random.between(6, 18); count > 0; --count) {
      out += words[random.next() % words.size()];
      out += count == 1 ? ".\n" : " ";
    }
  }
  // Cuts the last line off so that the length is exactly size, even in the middle of a word.
  out.resize(size);
  return out;
}

std::string noise(Random& random, std::size_t size) {
  std::string out(size, '\0');
  // One draw fills eight bytes, lowest byte first. With size 10 the second draw fills bytes 8 and
  // 9 and the rest of it is dropped. Shifting keeps the result independent of the machine's byte
  // order.
  for (std::size_t at = 0; at < size; at += 8) {
    const std::uint64_t value = random.next();
    for (std::size_t i = 0; i < 8 && at + i < size; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
  }
  return out;
}

tovra::ZipWriterEntry file(const std::string& name, std::string content) {
  tovra::ZipWriterEntry entry;
  entry.name = name;
  entry.content = std::move(content);
  return entry;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_bench_archive OUTPUT\n";
    return 2;
  }
  constexpr std::size_t KB = 1024;
  // A single generator feeds every file in turn, so adding, resizing or reordering one entry
  // changes the content of the random files after it.
  Random random(2024);
  std::vector<tovra::ZipWriterEntry> entries;
  // Each folder averages about 630 KB of pages, 2500 KB of scripts, 272 KB of thumbs and 2048 KB
  // of photos, or 5450 KB. Eight of them plus 9216 KB under media/ come to about 52 MB.
  for (int folder = 0; folder < 8; ++folder) {
    const std::string prefix = "site/part" + std::to_string(folder) + "/";
    entries.push_back(tovra::folderEntry(prefix));
    for (int i = 0; i < 30; ++i) entries.push_back(file(prefix + "page" + std::to_string(i) + ".html", text(random, random.between(2 * KB, 40 * KB))));
    for (int i = 0; i < 5; ++i) entries.push_back(file(prefix + "script" + std::to_string(i) + ".js", text(random, random.between(200 * KB, 800 * KB))));
    for (int i = 0; i < 8; ++i) entries.push_back(file(prefix + "thumb" + std::to_string(i) + ".jpg", noise(random, random.between(4 * KB, 64 * KB))));
    for (int i = 0; i < 2; ++i) entries.push_back(file(prefix + "photo" + std::to_string(i) + ".jpg", noise(random, 1024 * KB)));
  }
  entries.push_back(tovra::folderEntry("media/"));
  for (int i = 0; i < 3; ++i) entries.push_back(file("media/book" + std::to_string(i) + ".txt", text(random, 2048 * KB)));
  entries.push_back(file("media/video.bin", noise(random, 3072 * KB)));

  std::string archive;
  // The archive is built whole in memory before the output is opened, so a failed build leaves an
  // earlier file at that path as it was.
  const tovra::Status status = tovra::buildZip(entries, archive);
  if (!status.ok()) {
    std::cerr << "make_bench_archive: " << status.reason() << "\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  // A failed open also leaves the stream in a failed state, and write() then does nothing, so the
  // open needs no test of its own.
  if (!out) {
    std::cerr << "make_bench_archive: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
