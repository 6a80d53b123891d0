// unzip_check ARCHIVE DESTINATION: extracts with the installer's code and prints "ok" or "error: <reason>".
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "unzip.hpp"
#include "win32/text.hpp"
#include "win32/win_filesystem.hpp"

int main() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  // The count includes the program's own name, hence 3 for two arguments. Exit status 2 keeps
  // wrong usage apart from a failed extraction, which gives 1.
  if (arguments == nullptr || count != 3) {
    std::fputs("usage: unzip_check ARCHIVE DESTINATION\n", stderr);
    return 2;
  }
  tovra::win32::WindowsFileSystem fileSystem;
  std::unique_ptr<tovra::ReadableFile> archive;
  tovra::Status status = fileSystem.openForReading(tovra::win32::narrow(arguments[1]), archive);
  // Runs only once the archive is open, and hands its ownership over; either failure reaches the
  // same report below.
  if (status.ok()) status = tovra::unzip(fileSystem, std::move(archive), tovra::win32::narrow(arguments[2]));
  if (status.ok()) {
    std::puts("ok");
    return 0;
  }
  std::printf("error: %s\n", status.reason().c_str());
  return 1;
}
