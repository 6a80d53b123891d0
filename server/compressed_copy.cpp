/*
 * Unpacks a gzip or brotli buffer held whole in memory. Both decoders grow the output one step at
 * a time and trim it to the bytes written, so a small input that expands hugely stops soon after
 * the limit. Text comes back only when the stream reached its end, used up all input and fits the
 * limit.
 */
#include "compressed_copy.hpp"

#include <brotli/decode.h>
#include <zlib.h>

#include <memory>

namespace tovra::server {
namespace {

constexpr std::size_t step = 64 * 1024;

std::optional<std::string> gunzip(std::string_view packed, std::size_t limit) {
  z_stream stream{};
  // 16 + 15: a gzip wrapper around the largest window, and nothing else.
  if (inflateInit2(&stream, 16 + 15) != Z_OK) return std::nullopt;
  std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&stream, inflateEnd);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  // A size too large for uInt is cut by the cast; it is refused here, or only part of the input
  // would be read.
  if (stream.avail_in != packed.size()) return std::nullopt;
  std::string plain;
  for (;;) {
    std::size_t done = plain.size();
    // With a limit of 100000, full passes start at 0 and 65536 and a third is refused at 131072; a
    // stream ending at 120000 is caught after the loop.
    if (done > limit) return std::nullopt;
    plain.resize(done + step);
    stream.next_out = reinterpret_cast<Bytef*>(plain.data() + done);
    stream.avail_out = static_cast<uInt>(step);
    int status = inflate(&stream, Z_NO_FLUSH);
    plain.resize(plain.size() - stream.avail_out);
    if (status == Z_STREAM_END) break;
    // Truncated input ends here: with nothing left to read, inflate returns Z_BUF_ERROR.
    if (status != Z_OK) return std::nullopt;
  }
  if (stream.avail_in != 0 || plain.size() > limit) return std::nullopt;
  return plain;
}

std::optional<std::string> unbrotli(std::string_view packed, std::size_t limit) {
  std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  auto next_in = reinterpret_cast<const uint8_t*>(packed.data());
  std::size_t available_in = packed.size();
  std::string plain;
  for (;;) {
    std::size_t done = plain.size();
    if (done > limit) return std::nullopt;
    plain.resize(done + step);
    auto next_out = reinterpret_cast<uint8_t*>(plain.data() + done);
    std::size_t available_out = step;
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    plain.resize(plain.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    // All input was given at once, so a call for more means a truncated stream.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
  if (available_in != 0 || plain.size() > limit) return std::nullopt;
  return plain;
}

}  // namespace

std::optional<std::string> unpack(ContentCoding coding, std::string_view packed, std::size_t limit) {
  switch (coding) {
    case ContentCoding::gzip: return gunzip(packed, limit);
    case ContentCoding::br: return unbrotli(packed, limit);
    default: return std::nullopt;
  }
}

}  // namespace tovra::server
