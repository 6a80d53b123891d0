// The installer: the install sequence of the portable core over the Windows file system,
// processes and message boxes, with the payload and the launcher linked into this image.
#include "embedded_store.hpp"
#include "install_sequence.hpp"
#include "win32/system.hpp"
#include "win32/win_filesystem.hpp"

namespace {

class WindowsInstallerHost : public tovra::InstallerHost {
 public:
  tovra::Answer show(const std::string& text, tovra::BoxKind kind) override {
    return tovra::win32::messageBox(text, "Tovra House Rent Management Setup", kind);
  }
  std::string environmentVariable(const std::string& name) override {
    return tovra::win32::environmentVariable(name);
  }
  tovra::Status readEmbeddedFile(std::string_view name, std::string& content) override {
    return tovra::readEmbeddedFile(name, content);
  }
};

}  // namespace

int main() {
  tovra::win32::WindowsFileSystem fileSystem;
  tovra::win32::WindowsProcesses processes;
  WindowsInstallerHost host;
  return static_cast<int>(tovra::runInstallSequence(fileSystem, processes, host));
}
