#pragma once
// How one request is read: Beast's parser under the header and body limits, and a read buffer
// whose cap bounds whatever the parser must hold at once: the header block, a chunk's size line
// with its extensions, the trailer fields after the last chunk. Longer ones are refused, so a
// connection never holds more than these caps, whatever its framing.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstdint>

#include "http_server.hpp"

namespace tovra::server {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

inline std::size_t read_buffer_bytes(const HttpLimits& limits) { return limits.header_bytes; }

inline void limit_request(RequestParser& parser, const HttpLimits& limits) {
  parser.header_limit(static_cast<std::uint32_t>(limits.header_bytes));
  // Until the path is read, the largest cap any path has; the path's own is set once it is known.
  parser.body_limit(limits.largest_body());
}

}  // namespace tovra::server
