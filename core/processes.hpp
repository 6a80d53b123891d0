#pragma once
#include <string>
#include <vector>

#include "status.hpp"

namespace tovra {

// Where a program's name is looked for.
enum class ProgramLookup {
  searchPath,  // a bare name, found along the executable search path
  exactPath,   // the path as given
};

enum class Waiting {
  untilExit,  // without limit; anything but exit status 0 is a failure
  none,
};

// Starting programs. Children inherit the working folder and environment and get the null
// device for their standard streams; nothing asks for their windows to be hidden.
class Processes {
 public:
  virtual ~Processes() = default;
  virtual Status start(const std::string& program, const std::vector<std::string>& arguments, ProgramLookup lookup,
                       Waiting waiting) = 0;
};

}  // namespace tovra
