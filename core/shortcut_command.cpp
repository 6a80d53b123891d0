/*
 * Builds the PowerShell script that saves a shortcut, and the arguments to run it with. The text
 * from shortcutScript is meant for powerShellArguments; nothing is run here.
 */
#include "shortcut_command.hpp"

#include <string_view>

namespace tovra {

// The result belongs between single quotes, where a doubled quote stands for one: O'Brien becomes
// O''Brien. PowerShell also takes the curly single quotes as string delimiters, so they are
// doubled too.
std::string quoteForPowerShell(const std::string& text) {
  // U+2018..U+201B in UTF-8: E2 80 98..9B.
  std::string quoted;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\'') {
      quoted += "''";
    } else if (text.compare(at, 2, "\xE2\x80") == 0 && at + 2 < text.size() &&
               static_cast<unsigned char>(text[at + 2]) >= 0x98 && static_cast<unsigned char>(text[at + 2]) <= 0x9B) {
      const std::string_view mark(text.data() + at, 3);
      quoted.append(mark).append(mark);
      // Passes two of the mark's three bytes; the loop's own step passes the third.
      at += 2;
    } else {
      quoted += text[at];
    }
  }
  return quoted;
}

std::string shortcutScript(const std::string& linkPath, const std::string& target, const std::string& workingFolder,
                           const std::string& iconFile) {
  // Single quotes keep PowerShell from expanding "$" in a path. The ",0" picks the icon file's
  // first icon.
  return "$W=New-Object -ComObject WScript.Shell;$S=$W.CreateShortcut('" + quoteForPowerShell(linkPath) +
         "');$S.TargetPath='" + quoteForPowerShell(target) + "';$S.WorkingDirectory='" +
         quoteForPowerShell(workingFolder) + "';$S.IconLocation='" + quoteForPowerShell(iconFile) + ",0';$S.Save()";
}

std::vector<std::string> powerShellArguments(const std::string& script) {
  return {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", script};
}

}  // namespace tovra
