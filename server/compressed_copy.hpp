#pragma once
// Reading back the compressed copies the build writes next to the web application's files, so
// that the server hands out only a copy that unpacks to exactly the file it stands for.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "content_coding.hpp"

namespace tovra::server {

// What `packed` unpacks to in `coding` (gzip or br); nothing when it is damaged, carries bytes past
// its end or would unpack to more than `limit` bytes.
std::optional<std::string> unpack(ContentCoding coding, std::string_view packed, std::size_t limit);

}  // namespace tovra::server
