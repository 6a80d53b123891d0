#pragma once
// The HTTP layer: accepts connections, reads one request at a time under fixed limits and hands
// each complete request to a handler. Connections are served by a few event threads, so a slow or
// idle client holds a socket, never a thread; whatever blocks (password hashing, the database)
// runs elsewhere and answers through `Respond` from any thread.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client_address.hpp"

namespace tovra::server {

struct HttpLimits {
  std::size_t header_bytes = 16 * 1024;  // request line and every header together
  std::size_t body_bytes = 16 * 1024;    // the body as delivered, whatever its framing
  // Paths that take larger bodies: an exact path, or every path under one ending in '/'. A body
  // above `body_bytes` is read only once its bytes are reserved in the budgets below, per client
  // network and in total; when they are full the request is refused with 503.
  std::vector<std::pair<std::string, std::size_t>> larger_bodies;
  std::size_t large_bodies_per_network = 8 * 1024 * 1024;
  std::size_t large_bodies_total = 256 * 1024 * 1024;
  std::chrono::seconds request_time{10};  // from the first byte awaited to the last byte of the body
  // The body cap of a path.
  std::size_t body_cap(const std::string& path) const {
    for (const auto& [where, bytes] : larger_bodies) {
      bool under = !where.empty() && where.back() == '/' && path.size() > where.size() && path.rfind(where, 0) == 0;
      if (path == where || under) return bytes;
    }
    return body_bytes;
  }
  // The largest of them, which the parser starts with until the path is known.
  std::size_t largest_body() const {
    std::size_t largest = body_bytes;
    for (const auto& entry : larger_bodies) largest = std::max(largest, entry.second);
    return largest;
  }
  // Per client network (IPv4 address, IPv6 /64). When every connection is taken, a newcomer
  // takes the oldest connection of the network holding the most, so nobody can hold them all.
  std::size_t connections_per_address = 32;
  std::size_t connections = 4096;
  // Proxies in front, or none: their connections are not limited per address, and the client's
  // address is taken from the X-Real-IP header they set. Nobody else's header is believed.
  AddressSet proxies;
};

struct HttpRequest {
  std::string method;
  std::string path;  // without the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string peer_address;  // the client's, as the socket or the trusted proxy tells it

  // The value of the first header of that name (any case), or "".
  std::string header(const std::string& name) const;
  // Every header of that name as one comma-separated list, as a list-valued header is meant to be read.
  std::string header_list(const std::string& name) const;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::shared_ptr<const std::string> body;  // shared, so a file kept in memory is sent without a copy
  bool close = false;                       // end the connection after this answer

  void set_body(std::string text, std::string content_type);
  // Names a request header the answer depends on, in the one Vary header.
  void vary(const std::string& request_header);
};

// Called once per request; `respond` may be called later and from any thread, exactly once.
using Respond = std::function<void(HttpReply)>;
using HttpHandler = std::function<void(HttpRequest&&, Respond)>;
// Answers refusals the HTTP layer makes itself (too large, malformed), before any handler runs;
// `path` is empty when the request line could not be read, `origin` when no Origin header was.
using ErrorReply = std::function<HttpReply(int status, const std::string& path, const std::string& origin)>;

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandler handler, ErrorReply error_reply, int threads);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The port listened on (the one asked for, or the free one picked for 0); throws when it can't listen.
  int listen(const std::string& address, int port);
  // Serves until stop(); stop() may be called from any thread and ends every connection at once.
  void run();
  void stop();

  struct State;  // what connections share; defined where they are

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tovra::server
