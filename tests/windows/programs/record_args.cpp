// Stands in for a program the installer or launcher starts. Writes what it received to
// %TOVRA_RECORD_DIR%\<own name>.args: the raw command line, then each argument as
// CommandLineToArgvW splits it, all in UTF-8, each followed by a NUL byte.
// Exits with %TOVRA_FAKE_EXIT% (0 when unset).
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "win32/system.hpp"
#include "win32/text.hpp"
#include "winpath.hpp"

int main() {
  using namespace tovra::win32;
  const std::string recordDir = environmentVariable("TOVRA_RECORD_DIR");
  std::string ownName = ownExecutablePath();
  ownName = ownName.substr(ownName.find_last_of("\\/") + 1);

  std::string record = narrow(GetCommandLineW());
  record += '\0';
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; arguments != nullptr && i < count; ++i) {
    record += narrow(arguments[i]);
    record += '\0';
  }
  if (!recordDir.empty()) {
    const std::wstring path = widen(tovra::joinPath({recordDir, ownName + ".args"}));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
      CloseHandle(file);
    }
  }
  const std::string exitCode = environmentVariable("TOVRA_FAKE_EXIT");
  return exitCode.empty() ? 0 : std::stoi(exitCode);
}
