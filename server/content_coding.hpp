#pragma once
// The codings a file of the web application is kept in, and the choice among them by a request's
// Accept-Encoding. The header is the client's to write: any bytes at all give a sane choice.
#include <span>
#include <string_view>

namespace tovra::server {

enum class ContentCoding { identity, gzip, br };

// The coding's token in Content-Encoding.
const char* coding_token(ContentCoding coding);
// The suffix its copy carries next to the file (".gz"); "" for identity.
const char* coding_suffix(ContentCoding coding);

// Of identity and the `kept` compressed codings, the one `accept_encoding` weighs highest; on equal
// weights br before gzip before identity. An empty header (or none) asks for identity; a header that
// accepts nothing kept gets identity too, the one coding every client reads.
ContentCoding choose_coding(std::string_view accept_encoding, std::span<const ContentCoding> kept);

}  // namespace tovra::server
