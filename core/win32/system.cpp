/*
 * Wraps Windows calls for message boxes, the screen size, the program's own path, environment
 * variables and starting processes, with UTF-8 on the caller's side. The two text queries repeat
 * with a larger buffer until the value fits. A started process gets the null device as its
 * standard handles, and its exit code affects the result only when the caller waits.
 */
#include "system.hpp"

#include <windows.h>

#include "../command_line.hpp"
#include "text.hpp"

namespace tovra::win32 {

namespace {

UINT messageBoxFlags(BoxKind kind) {
  switch (kind) {
    case BoxKind::question:
      return MB_YESNO | MB_ICONQUESTION;
    case BoxKind::error:
      return MB_OK | MB_ICONERROR;
    case BoxKind::information:
      break;
  }
  return MB_OK | MB_ICONINFORMATION;
}

}  // namespace

Answer messageBox(const std::string& text, const std::string& caption, BoxKind kind) {
  const int result = MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(), messageBoxFlags(kind));
  // Only the question box has a Yes button; OK, No and a box that could not be shown all give
  // Answer::other.
  return result == IDYES ? Answer::yes : Answer::other;
}

void screenSize(int& width, int& height) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
}

std::string ownExecutablePath() {
  std::wstring path(260, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    // A cut-off path reports the full buffer size, so only a smaller length is whole: 260 in a
    // buffer of 260 means another try with 520.
    if (length < path.size()) {
      path.resize(length);
      return narrow(path);
    }
    path.resize(path.size() * 2);  // truncated: try a larger buffer
  }
}

std::string environmentVariable(const std::string& name) {
  const std::wstring wideName = widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return std::string();
    // The length counts the terminator only when the buffer is too small: a 300-character value
    // first answers 301, then 300. Looping also covers a value that grows between the calls.
    if (length < value.size()) {
      value.resize(length);
      return narrow(value);
    }
    value.resize(length);  // too small: length is the size needed
  }
}

namespace {

HANDLE openNullDevice() {
  // TRUE makes the handle inheritable; otherwise the child would get handle values that mean
  // nothing in its own process.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Status WindowsProcesses::start(const std::string& program, const std::vector<std::string>& arguments,
                               ProgramLookup lookup, Waiting waiting) {
  // CreateProcessW may write into the command line, so it needs a modifiable buffer.
  std::wstring commandLine = widen(composeCommandLine(program, arguments));
  const std::wstring applicationName = widen(program);

  HANDLE nullDevice = openNullDevice();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (nullDevice != INVALID_HANDLE_VALUE) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullDevice;
    startup.hStdOutput = nullDevice;
    startup.hStdError = nullDevice;
  }
  PROCESS_INFORMATION process{};
  // Without an application name, Windows takes the program from the start of the command line and
  // searches for it, PATH included. Handles are inherited only if the null device was opened.
  const BOOL started = CreateProcessW(lookup == ProgramLookup::searchPath ? nullptr : applicationName.c_str(), commandLine.data(), nullptr,
                                      nullptr, nullDevice != INVALID_HANDLE_VALUE, 0, nullptr, nullptr, &startup,
                                      &process);
  // Read before CloseHandle, which could change it.
  const DWORD startError = GetLastError();
  if (nullDevice != INVALID_HANDLE_VALUE) CloseHandle(nullDevice);
  if (!started) return Status::failure("could not start " + program + " (error " + std::to_string(startError) + ")");

  Status result = Status::success();
  if (waiting == Waiting::untilExit) {
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &exitCode)) {
      result = Status::failure("could not wait for " + program);
    } else if (exitCode != 0) {
      result = Status::failure(program + " ended with status " + std::to_string(exitCode));
    }
  }
  // Closing the handles does not end the program; one that is not waited for runs on.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace tovra::win32
