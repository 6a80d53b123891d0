#pragma once
#include <string>
#include <vector>

#include "../status.hpp"

namespace tovra::win32 {

// MessageBoxW with no owner; returns its result (0 when the box could not be shown).
int messageBox(const std::string& text, const std::string& caption, unsigned flags);

// The primary screen as the system reports it to a program without DPI awareness.
void screenSize(int& width, int& height);

// The running program's full path; empty when it cannot be determined.
std::string ownExecutablePath();

// The variable's value; empty when unset.
std::string environmentVariable(const std::string& name);

// Starts a program with its standard streams on the null device, inheriting the working
// folder and environment. A bare program name is looked up along the search path.
// With `waitForExit`, waits without limit and fails unless the exit status is 0.
Status startProcess(const std::string& program, const std::vector<std::string>& arguments, bool searchPath,
                    bool waitForExit);

}  // namespace tovra::win32
