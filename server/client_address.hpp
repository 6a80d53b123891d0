#pragma once
// Client addresses as the limits see them. Text is never compared: an address is parsed, an
// IPv4-mapped IPv6 address is its IPv4 address, and the limits count a client by its network
// (IPv4 /32, IPv6 /64), since one IPv6 subscriber is handed a whole /64.
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace tovra::server {

// The address in `text`, IPv4-mapped IPv6 turned into IPv4; empty when it is no address.
std::optional<boost::asio::ip::address> parse_client_address(const std::string& text);

// The network a client is counted by: "192.0.2.7" for IPv4, "2001:db8:1:2::/64" for IPv6.
std::string client_prefix(const boost::asio::ip::address& address);
std::string client_prefix(const std::string& address_text);

// Addresses and networks ("127.0.0.1", "10.0.0.0/8", "::1", "fd00::/8") trusted as proxies.
class AddressSet {
 public:
  // Comma-separated entries; empty when `text` holds one that is not an address or network.
  static std::optional<AddressSet> parse(const std::string& text);

  bool empty() const { return networks_.empty(); }
  bool contains(const boost::asio::ip::address& address) const;
  // Whether a socket listening on `listen` can ever receive a connection from one of these.
  bool reachable_from(const boost::asio::ip::address& listen) const;

 private:
  struct Network {
    boost::asio::ip::address base;
    unsigned bits;
  };
  std::vector<Network> networks_;
};

}  // namespace tovra::server
