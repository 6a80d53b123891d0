#pragma once
#include <string>
#include <vector>

#include "../message_box.hpp"
#include "../processes.hpp"
#include "../status.hpp"

namespace tovra::win32 {

// MessageBoxW with no owner, the buttons and icon of its kind; blocks until it is closed.
Answer messageBox(const std::string& text, const std::string& caption, BoxKind kind);

// The primary screen as the system reports it to a program without DPI awareness.
void screenSize(int& width, int& height);

// The running program's full path; empty when it cannot be determined.
std::string ownExecutablePath();

// The variable's value; empty when unset.
std::string environmentVariable(const std::string& name);

// CreateProcessW with the command line composed from the argument list.
class WindowsProcesses : public Processes {
 public:
  Status start(const std::string& program, const std::vector<std::string>& arguments, ProgramLookup lookup,
               Waiting waiting) override;
};

}  // namespace tovra::win32
