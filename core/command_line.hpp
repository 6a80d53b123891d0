#pragma once
#include <string>
#include <vector>

namespace tovra {

// Composes a Windows command line from a program and its arguments, quoting so that
// CommandLineToArgvW (and the C runtime) give back exactly the same list.
std::string composeCommandLine(const std::string& program, const std::vector<std::string>& arguments);

// Quotes one argument (not the program name) by the same rules.
std::string quoteArgument(const std::string& argument);

}  // namespace tovra
