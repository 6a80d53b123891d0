// The installer: asks for consent, lays the web application and the launcher down under
// %LOCALAPPDATA%\TovraSoft\HouseRentManagement, writes the desktop link and starts the app.
#include <string>

#include "embedded_store.hpp"
#include "filesystem.hpp"
#include "shortcut_command.hpp"
#include "unzip.hpp"
#include "win32/system.hpp"
#include "win32/win_filesystem.hpp"
#include "winpath.hpp"

using tovra::Status;

namespace {

constexpr unsigned kAskYesNo = 0x24;
constexpr unsigned kError = 0x10;
constexpr unsigned kInformation = 0x40;
constexpr int kYes = 6;

constexpr unsigned kFolderMode = 0755;
constexpr unsigned kArchiveMode = 0644;
constexpr unsigned kLauncherMode = 0755;

tovra::win32::WindowsFileSystem fileSystem;

int msg(const std::string& text, unsigned flags) {
  return tovra::win32::messageBox(text, "Tovra House Rent Management Setup", flags);
}

Status unzip(const std::string& archivePath, const std::string& destination) {
  return tovra::unzip(fileSystem, archivePath, destination);
}

Status shortcut(const std::string& target, const std::string& workingFolder, const std::string& iconFile) {
  const std::string linkPath = tovra::joinPath(
      {tovra::win32::environmentVariable("USERPROFILE"), "Desktop", "Tovra House Rent Management.lnk"});
  const std::string script = tovra::shortcutScript(linkPath, target, workingFolder, iconFile);
  return tovra::win32::startProcess("powershell.exe", tovra::powerShellArguments(script), true, true);
}

Status writeEmbedded(const char* entryName, const std::string& path, unsigned mode) {
  const std::string content = tovra::readEmbeddedFile(entryName);
  return tovra::writeWholeFile(fileSystem, path, content.data(), content.size(), mode);
}

}  // namespace

int main() {
  if (msg("Install Tovra House Rent Management Desktop App on this computer?", kAskYesNo) != kYes) return 0;

  const std::string installRoot =
      tovra::joinPath({tovra::win32::environmentVariable("LOCALAPPDATA"), "TovraSoft", "HouseRentManagement"});
  const std::string appFolder = tovra::joinPath({installRoot, "app"});
  const std::string archivePath = tovra::joinPath({installRoot, "payload.zip"});
  const std::string launcherPath = tovra::joinPath({installRoot, "TovraHouseRentManagement.exe"});

  if (!fileSystem.createFolders(appFolder, kFolderMode).ok()) {
    msg("Install folder could not be created.", kError);
    return 0;
  }
  if (!writeEmbedded("payload.zip", archivePath, kArchiveMode).ok()) {
    msg("Could not write application files.", kError);
    return 0;
  }
  (void)fileSystem.removeTree(appFolder);
  (void)fileSystem.createFolders(appFolder, kFolderMode);
  if (!unzip(archivePath, appFolder).ok()) {
    msg("Application files could not be extracted.", kError);
    return 0;
  }
  (void)fileSystem.removeFile(archivePath);
  if (!writeEmbedded("launcher.exe", launcherPath, kLauncherMode).ok()) {
    msg("Launcher could not be installed.", kError);
    return 0;
  }

  // A failed link must not be announced as made.
  if (shortcut(launcherPath, installRoot, launcherPath).ok()) {
    msg("Installation complete. A Desktop shortcut has been created. The house rent app will open now.", kInformation);
  } else {
    msg("Installation complete. The Desktop shortcut could not be created. The house rent app will open now.",
        kInformation);
  }
  (void)tovra::win32::startProcess(launcherPath, {}, false, false);
  return 0;
}
