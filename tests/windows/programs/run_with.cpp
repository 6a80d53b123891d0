// run_with [NAME=VALUE | NAME=]... -- PROGRAM: sets (or, with an empty value, removes)
// environment variables, runs PROGRAM with no arguments, waits for it and exits with its
// status. Wine takes the user-folder variables from its registry, so tests set them here.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  int at = 1;
  for (; at < count && std::wstring(arguments[at]) != L"--"; ++at) {
    std::wstring setting = arguments[at];
    const std::size_t equals = setting.find(L'=', 1);
    if (equals == std::wstring::npos) return 120;
    const std::wstring name = setting.substr(0, equals);
    const std::wstring value = setting.substr(equals + 1);
    SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
  }
  if (at + 1 >= count) return 121;
  std::wstring program = arguments[at + 1];
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "run_with: cannot start (error %lu)\n", GetLastError());
    return 122;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 123;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
