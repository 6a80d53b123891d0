#pragma once
// One line per event on standard error. Callers pass outcomes and addresses, never request bodies;
// whatever they pass is written on one line of printable characters.
#include <string>

namespace tovra::server {

void log_event(const std::string& line);

}  // namespace tovra::server
