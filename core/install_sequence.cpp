#include "install_sequence.hpp"

#include <memory>

#include "memory_file.hpp"
#include "shortcut_command.hpp"
#include "unzip.hpp"
#include "winpath.hpp"

namespace tovra {

namespace {

constexpr unsigned kFolderMode = 0755;
constexpr unsigned kLauncherMode = 0755;

InstallOutcome fail(InstallerHost& host, const char* text, InstallOutcome outcome) {
  (void)host.show(text, BoxKind::error);
  return outcome;
}

Status shortcut(Processes& processes, InstallerHost& host, const std::string& target, const std::string& workingFolder,
                const std::string& iconFile) {
  const std::string linkPath =
      joinPath({host.environmentVariable("USERPROFILE"), "Desktop", "Tovra House Rent Management.lnk"});
  const std::string script = shortcutScript(linkPath, target, workingFolder, iconFile);
  return processes.start("powershell.exe", powerShellArguments(script), ProgramLookup::searchPath,
                         Waiting::untilExit);
}

// Puts the complete `staged` folder in the place of `target`. The earlier one moves aside first
// and comes back if the new one cannot take its place; only then is it removed.
bool replaceFolder(FileSystem& fileSystem, const std::string& staged, const std::string& target,
                   const std::string& retired) {
  (void)fileSystem.removeTree(retired);
  const bool hadTarget = fileSystem.exists(target);
  if (hadTarget && !fileSystem.renameFolder(target, retired).ok()) return false;
  if (!fileSystem.renameFolder(staged, target).ok()) {
    if (hadTarget) (void)fileSystem.renameFolder(retired, target);
    return false;
  }
  (void)fileSystem.removeTree(retired);
  return true;
}

}  // namespace

InstallOutcome runInstallSequence(FileSystem& fileSystem, Processes& processes, InstallerHost& host) {
  if (host.show("Install Tovra House Rent Management Desktop App on this computer?", BoxKind::question) !=
      Answer::yes) {
    return InstallOutcome::declined;
  }

  const std::string installRoot =
      joinPath({host.environmentVariable("LOCALAPPDATA"), "TovraSoft", "HouseRentManagement"});
  const std::string appFolder = joinPath({installRoot, "app"});
  // The new application is extracted beside the installed one and takes its place only once complete.
  const std::string stagingFolder = joinPath({installRoot, "app.new"});
  const std::string retiredFolder = joinPath({installRoot, "app.old"});
  const std::string launcherPath = joinPath({installRoot, "TovraHouseRentManagement.exe"});
  // Earlier installers wrote the archive here and left it after a failed extraction.
  const std::string leftoverArchive = joinPath({installRoot, "payload.zip"});

  if (!fileSystem.createFolders(installRoot, kFolderMode).ok()) {
    return fail(host, "Install folder could not be created.", InstallOutcome::folderNotCreated);
  }
  // Read and verified before the old application is touched.
  std::string payload;
  if (!host.readEmbeddedFile("payload.zip", payload).ok()) {
    return fail(host, "Could not write application files.", InstallOutcome::applicationFilesUnreadable);
  }
  // A staging folder left by an interrupted run is never trusted.
  (void)fileSystem.removeTree(stagingFolder);
  if (!fileSystem.createFolders(stagingFolder, kFolderMode).ok() ||
      !unzip(fileSystem, std::shared_ptr<ReadableFile>(new MemoryFile(std::move(payload))), stagingFolder).ok() ||
      !replaceFolder(fileSystem, stagingFolder, appFolder, retiredFolder)) {
    (void)fileSystem.removeTree(stagingFolder);
    return fail(host, "Application files could not be extracted.", InstallOutcome::extractionFailed);
  }
  if (fileSystem.exists(leftoverArchive)) (void)fileSystem.removeFile(leftoverArchive);

  // Verified whole before the file is opened, so a damaged entry leaves an earlier launcher alone.
  std::string launcher;
  if (!host.readEmbeddedFile("launcher.exe", launcher).ok() ||
      !writeWholeFile(fileSystem, launcherPath, launcher.data(), launcher.size(), kLauncherMode).ok()) {
    return fail(host, "Launcher could not be installed.", InstallOutcome::launcherNotInstalled);
  }

  // A failed link must not be announced as made.
  if (shortcut(processes, host, launcherPath, installRoot, launcherPath).ok()) {
    (void)host.show("Installation complete. A Desktop shortcut has been created. The house rent app will open now.",
                    BoxKind::information);
  } else {
    (void)host.show(
        "Installation complete. The Desktop shortcut could not be created. The house rent app will open now.",
        BoxKind::information);
  }
  (void)processes.start(launcherPath, {}, ProgramLookup::exactPath, Waiting::none);
  return InstallOutcome::installed;
}

}  // namespace tovra
