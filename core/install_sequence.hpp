#pragma once
#include <string>
#include <string_view>

#include "filesystem.hpp"
#include "message_box.hpp"
#include "processes.hpp"
#include "status.hpp"

namespace tovra {

// The installer's exit statuses, so that a deployment script can tell what happened.
// Failures start at 10: 3 is what the C runtime's abort() gives.
enum class InstallOutcome : int {
  installed = 0,
  declined = 1,                     // consent not given, or the question could not be shown
  folderNotCreated = 10,            // "Install folder could not be created."
  applicationFilesUnreadable = 11,  // "Could not write application files."
  extractionFailed = 12,            // "Application files could not be extracted."
  launcherNotInstalled = 13,        // "Launcher could not be installed."
};

// What the install sequence needs besides files and processes.
class InstallerHost {
 public:
  virtual ~InstallerHost() = default;
  // A message box with the installer's caption.
  virtual Answer show(const std::string& text, BoxKind kind) = 0;
  // Empty when unset.
  virtual std::string environmentVariable(const std::string& name) = 0;
  // An entry of the embedded-file store ("payload.zip", "launcher.exe"), whole and verified.
  virtual Status readEmbeddedFile(std::string_view name, std::string& content) = 0;
};

// Asks for consent, extracts the payload archive from memory into a new folder beside
// <LOCALAPPDATA>\TovraSoft\HouseRentManagement\app and swaps it in once complete, writes the
// launcher beside it, has PowerShell write the desktop link, says so and starts the launcher.
// A failed main step shows its message and ends; nothing damaged is written or started, and a
// failed extraction leaves the installed application as it was.
InstallOutcome runInstallSequence(FileSystem& fileSystem, Processes& processes, InstallerHost& host);

}  // namespace tovra
