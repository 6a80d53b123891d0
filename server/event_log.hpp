#pragma once
// One line per event on standard error. Callers pass outcomes and addresses, never request bodies.
#include <string>

namespace tovra::server {

void log_event(const std::string& line);

}  // namespace tovra::server
