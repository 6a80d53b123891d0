#pragma once
// One line per event on standard error. Callers pass outcomes and addresses, never request bodies;
// whatever they pass is written on one line of printable characters.
#include <string>

namespace tovra::server {

// Always written: what a person looking into an attack needs (a wrong password, a fault).
void log_event(const std::string& line);

// Written while these come at most `routine_lines_per_second`; past that, counted by `kind` and
// told in one summary line per second, so a flood cannot fill the disk nor hide what happened.
inline constexpr int routine_lines_per_second = 20;
void log_routine(const std::string& kind, const std::string& line);

}  // namespace tovra::server
