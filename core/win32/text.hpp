#pragma once
#include <string>

namespace tovra::win32 {

// UTF-8 inside the programs, UTF-16 only at the Windows call.
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

}  // namespace tovra::win32
