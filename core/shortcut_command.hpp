#pragma once
#include <string>
#include <vector>

namespace tovra {

// Doubles every character that ends a PowerShell single-quoted string: the apostrophe
// and the typographic quotes U+2018, U+2019, U+201A and U+201B.
std::string quoteForPowerShell(const std::string& text);

// The one-line script that has WScript.Shell write the desktop link.
std::string shortcutScript(const std::string& linkPath, const std::string& target, const std::string& workingFolder,
                           const std::string& iconFile);

// powershell.exe's arguments for running that script.
std::vector<std::string> powerShellArguments(const std::string& script);

}  // namespace tovra
