/*
 * Looks up a linked-in file by its exact name in a fixed table and hands the bytes between its two
 * symbols to unpackStoreEntry, whose status goes back to the caller.
 */
#include "embedded_store.hpp"

#include "store_entry.hpp"

// Defined by the generated embedded_files.S: each entry as store_entry.hpp describes it.
extern "C" {
// Only the addresses of these symbols matter: they mark where an entry's bytes start and stop.
extern const unsigned char tovra_payload_zip_begin[], tovra_payload_zip_end[];
extern const unsigned char tovra_launcher_exe_begin[], tovra_launcher_exe_end[];
}

namespace tovra {

namespace {

struct StoreEntry {
  std::string_view name;
  const unsigned char* begin;
  const unsigned char* end;
};

const StoreEntry kStore[] = {
    {"payload.zip", tovra_payload_zip_begin, tovra_payload_zip_end},
    {"launcher.exe", tovra_launcher_exe_begin, tovra_launcher_exe_end},
};

}  // namespace

Status readEmbeddedFile(std::string_view name, std::string& content) {
  for (const StoreEntry& entry : kStore) {
    if (entry.name == name) return unpackStoreEntry(entry.begin, entry.end, content);
  }
  return Status::failure("no embedded file " + std::string(name));
}

}  // namespace tovra
