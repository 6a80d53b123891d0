// The install sequence against a file system in memory and stand-ins for the message boxes,
// the embedded-file store and the processes, all writing to one log of what happened in order.
#include "install_sequence.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "memory_filesystem.hpp"
#include "zip_fixtures.hpp"

namespace tovra {
namespace {

using testing::MemoryFileSystem;
using testing::archiveOf;
using testing::fileEntry;
using Log = std::vector<std::string>;

// Must stay equal to LOCALAPPDATA in Machine::environment followed by the two folder names, or the
// expected paths stop matching the log.
const std::string kRoot = "C:\\Users\\Karim\\AppData\\Local\\TovraSoft\\HouseRentManagement";
const std::string kApp = kRoot + "\\app";
// New files are unpacked here, beside the installed app, and reach their final place by one
// rename, so a failed extraction never touches the app folder.
const std::string kStaging = kRoot + "\\app.new";
const std::string kRetired = kRoot + "\\app.old";
const std::string kLauncher = kRoot + "\\TovraHouseRentManagement.exe";
const std::string kConsent = "question: Install Tovra House Rent Management Desktop App on this computer?";
const std::string kDone =
    "information: Installation complete. A Desktop shortcut has been created. The house rent app will open now.";

// Method 0 stores the entries uncompressed, which leaves their text readable in the archive bytes;
// a later test searches for that text to damage it.
std::string payloadArchive() {
  return archiveOf({folderEntry("assets/"), fileEntry("assets/icon.svg", "<svg/>", 0),
                    fileEntry("index.html", "<!doctype html>", 0)});
}

// The machine the installer runs on: environment, store entries, answers and program results.
struct Machine : InstallerHost, Processes {
  // Declared before files, which is built with it: members are initialised in declaration order.
  // Sharing one log is what lets a test check the order of file operations against message boxes
  // and program starts.
  Log log;
  MemoryFileSystem files{log};
  std::map<std::string, std::string> environment = {{"LOCALAPPDATA", "C:\\Users\\Karim\\AppData\\Local"},
                                                    {"USERPROFILE", "C:\\Users\\Karim"}};
  // The transparent comparator std::less<> lets readEmbeddedFile look up a string_view without
  // building a string.
  std::map<std::string, std::string, std::less<>> store = {{"payload.zip", payloadArchive()},
                                                           {"launcher.exe", "MZ launcher"}};
  Answer consent = Answer::yes;
  bool powerShellFails = false;

  // The names are indexed by the numeric value of BoxKind, so their order must follow that
  // enumeration. Only a question gives the configured consent; error and information boxes return
  // Answer::other.
  Answer show(const std::string& text, BoxKind kind) override {
    static const char* kinds[] = {"question", "error", "information"};
    log.push_back(std::string(kinds[static_cast<int>(kind)]) + ": " + text);
    return kind == BoxKind::question ? consent : Answer::other;
  }
  // Indexing the map inserts an empty string for an absent name, so an unset variable reads as
  // empty.
  std::string environmentVariable(const std::string& name) override { return environment[name]; }
  // The attempt is logged before the lookup, so an entry that cannot be read still shows as
  // "unpack". Erasing an entry from store is how the tests make it fail.
  Status readEmbeddedFile(std::string_view name, std::string& content) override {
    log.push_back("unpack " + std::string(name));
    const auto found = store.find(name);
    if (found == store.end()) return Status::failure("damaged entry");
    content = found->second;
    return Status::success();
  }
  // The argument list is ignored, so the log tells only the program, how it is looked up and
  // whether its end is awaited. Only PowerShell can be made to fail.
  Status start(const std::string& program, const std::vector<std::string>&, ProgramLookup lookup,
               Waiting waiting) override {
    log.push_back("start " + program + (lookup == ProgramLookup::searchPath ? " from the search path" : "") +
                  (waiting == Waiting::untilExit ? " and wait" : ""));
    return program == "powershell.exe" && powerShellFails ? Status::failure("exit status 1") : Status::success();
  }

  // The machine passes itself twice, once as the host for boxes, variables and embedded files and
  // once as the starter of processes.
  InstallOutcome install() { return runInstallSequence(files, *this, *this); }
};

// Nothing is installed yet, so the log holds a single rename, app.new to app, between two removals
// of app.old. The assets folder is requested twice, for its own entry and as the parent of
// icon.svg. PowerShell is waited for, since the closing message depends on its result; the
// launcher starts after that message and is not waited for.
TEST(InstallSequence, ExtractsFromMemoryAndStartsTheLauncherLast) {
  Machine machine;
  ASSERT_EQ(machine.install(), InstallOutcome::installed);
  EXPECT_EQ(machine.log, (Log{
                             kConsent,
                             "create folders " + kRoot,
                             "unpack payload.zip",
                             "remove tree " + kStaging,
                             "create folders " + kStaging,
                             "create folders " + kStaging + "\\assets",
                             "create folders " + kStaging + "\\assets",
                             "create file " + kStaging + "\\assets\\icon.svg",
                             "create folders " + kStaging,
                             "create file " + kStaging + "\\index.html",
                             "remove tree " + kRetired,
                             "rename " + kStaging + " to " + kApp,
                             "remove tree " + kRetired,
                             "unpack launcher.exe",
                             "create file " + kLauncher,
                             "start powershell.exe from the search path and wait",
                             kDone,
                             "start " + kLauncher,
                         }));
  // The exact listing also proves that neither app.new, app.old nor a copy of payload.zip stays
  // behind.
  EXPECT_EQ(machine.files.listing(kRoot),
            (Log{"TovraHouseRentManagement.exe", "app\\", "app\\assets\\", "app\\assets\\icon.svg", "app\\index.html"}));
  EXPECT_EQ(machine.files.content(kLauncher), "MZ launcher");
  EXPECT_EQ(machine.files.content(kApp + "\\index.html"), "<!doctype html>");
}

// Each row breaks one step. The log must end with that step's message, and nothing belonging to a
// later step may appear, while lines from the steps before it are allowed.
TEST(InstallSequence, EachFailureShowsItsMessageEndsWithItsStatusAndGoesNoFurther) {
  std::string badCrc = payloadArchive();
  // The search from the end lands on the signature of the last central directory header, whose
  // CRC-32 field begins 16 bytes on. Flipping one bit there leaves the file data itself intact.
  badCrc[badCrc.rfind("PK\x01\x02") + 16] ^= 0x01;  // the last entry's recorded CRC-32
  const struct {
    const char* what;
    std::function<void(Machine&)> prepare;
    InstallOutcome outcome;
    std::string lastLine;
    std::vector<std::string> never;  // log lines that must not begin with these
  } cases[] = {
      {"declined", [](Machine& m) { m.consent = Answer::other; }, InstallOutcome::declined, kConsent,
       {"create", "unpack", "start"}},
      {"install folder refused", [](Machine& m) { m.files.refuse(kRoot); }, InstallOutcome::folderNotCreated,
       "error: Install folder could not be created.", {"unpack", "remove", "start"}},
      {"payload entry damaged", [](Machine& m) { m.store.erase("payload.zip"); },
       InstallOutcome::applicationFilesUnreadable, "error: Could not write application files.",
       {"remove", "create file", "start"}},
      {"payload fails its CRC-32 check", [&](Machine& m) { m.store["payload.zip"] = badCrc; },
       InstallOutcome::extractionFailed, "error: Application files could not be extracted.",
       {"unpack launcher.exe", "create file " + kLauncher, "start"}},
      {"launcher entry damaged", [](Machine& m) { m.store.erase("launcher.exe"); },
       InstallOutcome::launcherNotInstalled, "error: Launcher could not be installed.",
       {"create file " + kLauncher, "start"}},
      {"launcher file held open", [](Machine& m) { m.files.refuse(kLauncher); }, InstallOutcome::launcherNotInstalled,
       "error: Launcher could not be installed.", {"start"}},
  };
  for (const auto& c : cases) {
    // A new machine for each row keeps one row's damage and log out of the next; prepare must run
    // before install to have an effect.
    Machine machine;
    c.prepare(machine);
    EXPECT_EQ(machine.install(), c.outcome) << c.what;
    // Stops here on an empty log, because back() on an empty vector is undefined.
    ASSERT_FALSE(machine.log.empty()) << c.what;
    EXPECT_EQ(machine.log.back(), c.lastLine) << c.what;
    for (const std::string& line : machine.log) {
      // rfind with position 0 can match only at the start, so 0 means the line begins with that
      // text. "create" thus bars both folders and files, whereas "create file" still allows
      // folders.
      for (const std::string& never : c.never) EXPECT_NE(line.rfind(never, 0), 0u) << c.what << ": " << line;
    }
  }
}

// The app folder is replaced as a whole, so stray.txt goes although no archive entry names it. The
// browser profile lies beside app and outlives the swap.
TEST(InstallSequence, ReinstallReplacesTheAppKeepsTheProfileAndClearsAnOldArchiveCopy) {
  Machine machine;
  machine.files.place(kRoot + "\\browser-profile\\Default\\db.bin", "records");
  machine.files.place(kApp + "\\stray.txt", "left by hand");
  machine.files.place(kApp + "\\index.html", "changed by hand");
  machine.files.place(kRoot + "\\payload.zip", "left by an earlier installer");
  ASSERT_EQ(machine.install(), InstallOutcome::installed);
  EXPECT_EQ(machine.files.listing(kRoot),
            (Log{"TovraHouseRentManagement.exe", "app\\", "app\\assets\\", "app\\assets\\icon.svg", "app\\index.html",
                 "browser-profile\\", "browser-profile\\Default\\", "browser-profile\\Default\\db.bin"}));
  EXPECT_EQ(machine.files.content(kRoot + "\\browser-profile\\Default\\db.bin"), "records");
  EXPECT_EQ(machine.files.content(kApp + "\\index.html"), "<!doctype html>");
}

TEST(InstallSequence, AFailedExtractionOrSwapLeavesTheInstalledAppAsItWas) {
  // One flipped bit turns the `<` (0x3C) that opens the text of index.html into 0x1C. The length
  // is unchanged, so it takes the CRC-32 check to notice.
  std::string truncated = payloadArchive();
  // The last entry's data is damaged: the first file is already written when extraction fails.
  truncated[truncated.find("<!doctype html>")] ^= 0x20;
  const struct {
    const char* what;
    std::function<void(Machine&)> prepare;
  } cases[] = {
      {"extraction fails half-way", [&](Machine& m) { m.store["payload.zip"] = truncated; }},
      {"a staging file cannot be written", [](Machine& m) { m.files.refuse(kStaging + "\\index.html"); }},
      // As when a program holds one of its files open.
      {"the installed app cannot be moved aside", [](Machine& m) { m.files.refuse(kApp); }},
  };
  for (const auto& c : cases) {
    Machine machine;
    machine.files.place(kApp + "\\index.html", "the earlier version");
    machine.files.place(kApp + "\\assets\\icon.svg", "<svg>earlier</svg>");
    // A leftover staging folder must not survive or leak into the result: the listing below has to
    // be free of it even though the install fails.
    machine.files.place(kRoot + "\\app.new\\stray.txt", "left by an interrupted run");
    c.prepare(machine);
    EXPECT_EQ(machine.install(), InstallOutcome::extractionFailed) << c.what;
    EXPECT_EQ(machine.log.back(), "error: Application files could not be extracted.") << c.what;
    // The earlier app is complete, no app.new or app.old remains, and there is no launcher because
    // the sequence stops before writing it.
    EXPECT_EQ(machine.files.listing(kRoot), (Log{"app\\", "app\\assets\\", "app\\assets\\icon.svg", "app\\index.html"}))
        << c.what;
    EXPECT_EQ(machine.files.content(kApp + "\\index.html"), "the earlier version") << c.what;
  }
}

// A failed shortcut changes only the wording of the closing message; the outcome is still
// installed.
TEST(InstallSequence, AFailedShortcutIsNotAnnouncedAsMadeAndTheAppStillOpens) {
  Machine machine;
  machine.powerShellFails = true;
  ASSERT_EQ(machine.install(), InstallOutcome::installed);
  // An installed run ends with the closing message and the launcher start, so the last two lines
  // are enough to compare.
  const Log tail(machine.log.end() - 2, machine.log.end());
  EXPECT_EQ(tail, (Log{"information: Installation complete. The Desktop shortcut could not be created. The house "
                       "rent app will open now.",
                       "start " + kLauncher}));
}

// The erased variable reads as an empty string, which adds no leading separator: the root is just
// the two folder names, and the launcher is started by that relative path.
TEST(InstallSequence, WithoutLocalAppDataTheRootIsRelative) {
  Machine machine;
  machine.environment.erase("LOCALAPPDATA");
  ASSERT_EQ(machine.install(), InstallOutcome::installed);
  EXPECT_EQ(machine.files.content("TovraSoft\\HouseRentManagement\\TovraHouseRentManagement.exe"), "MZ launcher");
  EXPECT_EQ(machine.log.back(), "start TovraSoft\\HouseRentManagement\\TovraHouseRentManagement.exe");
}

}  // namespace
}  // namespace tovra
