// libFuzzer target: any bytes as what a client sends on one connection, read request after
// request exactly as the server reads them (its parser limits and its capped read buffer), in
// pieces of varying size. Nothing may throw, and nothing read may outgrow the limits.
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/http/read.hpp>

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "request_reading.hpp"

namespace beast = boost::beast;
namespace http = beast::http;
using namespace tovra::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small limits, so that inputs of a few kilobytes reach every one of them.
  HttpLimits limits;
  limits.header_bytes = 1024;
  limits.body_bytes = 2048;
  boost::asio::io_context io;
  beast::test::stream stream(io);
  stream.read_size(1 + (size ? data[0] % 97 : 0));
  stream.append(beast::string_view(reinterpret_cast<const char*>(data), size));
  stream.close_remote();
  beast::flat_buffer buffer(read_buffer_bytes(limits));
  for (int request = 0; request < 64; ++request) {
    RequestParser parser;
    limit_request(parser, limits);
    beast::error_code error;
    http::read(stream, buffer, parser, error);
    if (buffer.size() > read_buffer_bytes(limits)) std::abort();
    if (error) break;
    const auto& message = parser.get();
    if (message.body().size() > limits.body_bytes) std::abort();
    std::size_t fields = 0;
    for (const auto& field : message) fields += field.name_string().size() + field.value().size();
    // Header fields and trailer fields together: each block had to fit in the read buffer.
    if (fields > 2 * read_buffer_bytes(limits)) std::abort();
    if (!parser.keep_alive()) break;
  }
  return 0;
}
