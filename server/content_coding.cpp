#include "content_coding.hpp"

#include <algorithm>
#include <optional>

namespace tovra::server {
namespace {

constexpr std::string_view whitespace = " \t";

std::string_view trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(whitespace);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(whitespace) - start + 1);
}

bool same_token(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y;
         });
}

// A qvalue in thousandths: "0", "0.5", "1", "1.000"; nothing for anything else.
std::optional<int> thousandths(std::string_view text) {
  if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
  if (text.size() > 1 && (text[1] != '.' || text.size() > 5)) return std::nullopt;
  int value = (text[0] - '0') * 1000;
  int scale = 100;
  for (char digit : text.substr(std::min<std::size_t>(2, text.size()))) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value += (digit - '0') * scale;
    scale /= 10;
  }
  if (value > 1000) return std::nullopt;
  return value;
}

// What a header says of each coding, in thousandths; -1 where it names none.
struct Weights {
  int identity = -1, gzip = -1, br = -1, any = -1;  // `any` is "*"

  int* of(std::string_view name) {
    if (same_token(name, "identity")) return &identity;
    if (same_token(name, "gzip") || same_token(name, "x-gzip")) return &gzip;
    if (same_token(name, "br")) return &br;
    if (name == "*") return &any;
    return nullptr;
  }
};

// A coding named twice keeps its lower weight, so a refusal is never outweighed. An element whose
// weight cannot be read is passed over, as if it were not there.
Weights weights(std::string_view header) {
  Weights found;
  while (!header.empty()) {
    std::size_t comma = header.find(',');
    std::string_view element = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    std::size_t semicolon = element.find(';');
    std::optional<int> weight = 1000;
    for (std::string_view rest = semicolon == std::string_view::npos ? std::string_view{} : element.substr(semicolon + 1);
         !rest.empty();) {
      std::size_t next = rest.find(';');
      std::string_view parameter = rest.substr(0, next);
      rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
      std::size_t equals = parameter.find('=');
      if (equals == std::string_view::npos || !same_token(trimmed(parameter.substr(0, equals)), "q")) continue;
      weight = weight ? thousandths(trimmed(parameter.substr(equals + 1))) : std::nullopt;
    }
    int* slot = found.of(trimmed(element.substr(0, semicolon)));
    if (weight && slot) *slot = *slot < 0 ? *weight : std::min(*slot, *weight);
  }
  return found;
}

}  // namespace

const char* coding_token(ContentCoding coding) {
  switch (coding) {
    case ContentCoding::gzip: return "gzip";
    case ContentCoding::br: return "br";
    default: return "identity";
  }
}

const char* coding_suffix(ContentCoding coding) {
  switch (coding) {
    case ContentCoding::gzip: return ".gz";
    case ContentCoding::br: return ".br";
    default: return "";
  }
}

ContentCoding choose_coding(std::string_view accept_encoding, std::span<const ContentCoding> kept) {
  const Weights named = weights(accept_encoding);
  // Twice the weight, so that identity named by no element can rank below every accepted coding
  // (1) and still above one refused (0): acceptable unless refused by name or by "*;q=0".
  auto score = [&](ContentCoding coding, int weight) {
    if (coding != ContentCoding::identity && std::find(kept.begin(), kept.end(), coding) == kept.end()) return 0;
    if (weight >= 0) return 2 * weight;
    if (named.any >= 0 && (coding != ContentCoding::identity || named.any == 0)) return 2 * named.any;
    return coding == ContentCoding::identity ? 1 : 0;
  };
  ContentCoding best = ContentCoding::identity;
  int best_score = 0;
  for (auto [coding, weight] : {std::pair{ContentCoding::br, named.br}, {ContentCoding::gzip, named.gzip},
                                {ContentCoding::identity, named.identity}}) {
    int value = score(coding, weight);
    if (value > best_score) best = coding, best_score = value;
  }
  return best;
}

}  // namespace tovra::server
