/*
 * Brings client addresses to one form, so a client is counted and matched alike however it
 * connects: an IPv4-mapped IPv6 address is first turned into plain IPv4. client_prefix then makes
 * the text a network is known by, and AddressSet reads a comma-separated list of networks and
 * compares addresses with them by their leading bits.
 */
#include "client_address.hpp"

#include <boost/asio/ip/address_v6.hpp>

#include <array>
#include <charconv>

namespace tovra::server {
namespace ip = boost::asio::ip;
namespace {

ip::address unmapped(const ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return ip::make_address_v4(ip::v4_mapped, address.to_v6());
  return address;
}

// IPv4 fills the first 4 bytes and leaves the rest zero, so both kinds can be compared by one
// loop.
std::array<unsigned char, 16> bytes_of(const ip::address& address) {
  if (address.is_v6()) return address.to_v6().to_bytes();
  std::array<unsigned char, 16> out{};
  auto four = address.to_v4().to_bytes();
  std::copy(four.begin(), four.end(), out.begin());
  return out;
}

bool same_leading_bits(const ip::address& a, const ip::address& b, unsigned bits) {
  if (a.is_v4() != b.is_v4()) return false;
  auto x = bytes_of(a), y = bytes_of(b);
  for (unsigned i = 0; i < 16 && bits > 0; ++i) {
    unsigned take = bits >= 8 ? 8 : bits;
    // For 20 bits, two bytes are compared whole; the third has take 4, and 0xff00 >> 4 cut to a
    // byte is 0xf0. With 0 bits, any two addresses of one kind match.
    unsigned char mask = static_cast<unsigned char>(0xff00 >> take);
    if ((x[i] & mask) != (y[i] & mask)) return false;
    bits -= take;
  }
  return true;
}

}  // namespace

std::optional<ip::address> parse_client_address(const std::string& text) {
  boost::system::error_code error;
  auto address = ip::make_address(text, error);
  if (error) return std::nullopt;
  return unmapped(address);
}

std::string client_prefix(const ip::address& given) {
  auto address = unmapped(given);
  if (address.is_v4()) return address.to_string();
  auto bytes = address.to_v6().to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return ip::address_v6(bytes).to_string() + "/64";
}

std::string client_prefix(const std::string& address_text) {
  auto address = parse_client_address(address_text);
  // Text that is no address is its own key, so it is still counted.
  return address ? client_prefix(*address) : address_text;
}

std::optional<AddressSet> AddressSet::parse(const std::string& text) {
  AddressSet set;
  std::size_t at = 0;
  // The <= lets an empty text or a trailing comma yield an empty entry, which fails to parse and
  // refuses the whole list.
  while (at <= text.size()) {
    auto comma = text.find(',', at);
    std::string entry = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? text.size() + 1 : comma + 1;
    auto slash = entry.find('/');
    auto address = parse_client_address(entry.substr(0, slash));
    if (!address) return std::nullopt;
    // Taken from the text, because a mapped address has already become IPv4 by now.
    bool written_v6 = entry.find(':') != std::string::npos;
    unsigned max_bits = written_v6 ? 128 : 32;
    unsigned bits = address->is_v4() ? 32 : 128;
    if (slash != std::string::npos) {
      std::string length = entry.substr(slash + 1);
      auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bits);
      if (error != std::errc() || end != length.data() + length.size() || length.empty() || bits > max_bits)
        return std::nullopt;
      // An IPv4-mapped network ("::ffff:10.0.0.0/104") counts its bits from the IPv4 part.
      if (written_v6 && address->is_v4()) {
        if (bits < 96) return std::nullopt;
        // 104 becomes 8.
        bits -= 96;
      }
    }
    set.networks_.push_back({*address, bits});
  }
  return set;
}

bool AddressSet::contains(const ip::address& given) const {
  auto address = unmapped(given);
  for (const auto& network : networks_)
    if (same_leading_bits(network.base, address, network.bits)) return true;
  return false;
}

bool AddressSet::reachable_from(const ip::address& given) const {
  auto listen = unmapped(given);
  for (const auto& network : networks_) {
    if (listen.is_unspecified()) {
      // "::" also takes IPv4 connections (as IPv4-mapped addresses); "0.0.0.0" only IPv4.
      if (listen.is_v6() || network.base.is_v4()) return true;
      continue;
    }
    // Loopback addresses of one kind match whatever the prefix length.
    if (listen.is_loopback() && network.base.is_loopback() && listen.is_v4() == network.base.is_v4()) return true;
    if (same_leading_bits(network.base, listen, network.bits) || same_leading_bits(listen, network.base, network.bits))
      return true;
  }
  return false;
}

}  // namespace tovra::server
