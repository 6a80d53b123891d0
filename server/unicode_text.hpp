#pragma once
// Unicode normalisation of what people type: one character can be typed as different code points
// (U+09DF, or U+09AF U+09BC, depending on the keyboard), and a password must match either way.
#include <string>

namespace tovra::server {

// `utf8` in normalisation form C; the text unchanged when it is not valid UTF-8.
std::string nfc(const std::string& utf8);

}  // namespace tovra::server
