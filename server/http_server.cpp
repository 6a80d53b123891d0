#include "http_server.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "body_budget.hpp"
#include "event_log.hpp"
#include "request_reading.hpp"

namespace tovra::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// After a refusal the client may still be sending a body we never read; closing at once would
// answer it with a reset that can destroy our answer in flight. So the sending side is shut and
// what still arrives is read and dropped for a moment.
constexpr std::size_t drain_bytes = 256 * 1024;
constexpr std::chrono::seconds drain_time{2};
// Out of file descriptors, accepting again at once would spin: wait, longer while it lasts.
constexpr std::chrono::milliseconds accept_pause_first{50};
constexpr std::chrono::milliseconds accept_pause_longest{1000};

}  // namespace

std::string HttpRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return value;
  return "";
}

std::string HttpRequest::header_list(const std::string& name) const {
  std::string list;
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) list += (list.empty() ? "" : ", ") + value;
  return list;
}

void HttpReply::vary(const std::string& request_header) {
  for (auto& [key, value] : headers)
    if (same_name(key, "Vary")) {
      value += ", " + request_header;
      return;
    }
  headers.emplace_back("Vary", request_header);
}

void HttpReply::set_body(std::string text, std::string content_type) {
  body = std::make_shared<const std::string>(std::move(text));
  headers.emplace_back("Content-Type", std::move(content_type));
}

class Session;

struct HttpServer::State {
  HttpLimits limits;
  HttpHandler handler;
  ErrorReply error_reply;
  int threads;
  asio::io_context io;
  // The acceptor and its timer are touched only on this strand, stop() included.
  asio::strand<asio::io_context::executor_type> accepting{io.get_executor()};
  tcp::acceptor acceptor{accepting};
  asio::steady_timer accept_pause{accepting};
  std::chrono::milliseconds next_pause = accept_pause_first;
  BodyBudget large_bodies{limits.large_bodies_per_network, limits.large_bodies_total};

  std::mutex mutex;  // guards the three below
  // The open connections of each client network, oldest first; a proxy's are under "".
  std::unordered_map<std::string, std::vector<Session*>> per_network;
  std::unordered_set<Session*> sessions;
  bool stopping = false;

  State(HttpLimits l, ErrorReply e, int t) : limits(std::move(l)), error_reply(std::move(e)), threads(t), io(t) {}

  // False when the network or the server has no connection left to give. A full server makes
  // room by ending the oldest connection of the network holding the most.
  bool admit(const std::shared_ptr<Session>& session, const std::string& network);
  void leave(Session* session, const std::string& network);
  void accept();
  void on_accept(beast::error_code error, tcp::socket socket);
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::State& state, tcp::socket socket, std::string address, std::string network, bool from_proxy)
      : state_(state),
        stream_(std::move(socket)),
        address_(std::move(address)),
        network_(std::move(network)),
        from_proxy_(from_proxy),
        buffer_(read_buffer_bytes(state.limits)) {}
  ~Session() { state_.leave(this, network_); }

  void start() { asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_header(); }); }
  // Null once the session is on its way out.
  std::shared_ptr<Session> alive() { return weak_from_this().lock(); }
  // Ends the connection at once, whatever it is doing; safe from any thread.
  void close() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      self->stream_.close();
    });
  }

 private:
  void read_header() {
    parser_.emplace();
    limit_request(*parser_, state_.limits);
    // One deadline for the whole request: a client that trickles its bytes gets no more time.
    stream_.expires_after(state_.limits.request_time);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->on_header(error);
    });
  }

  void on_header(beast::error_code error) {
    if (error) return on_read_error(error);
    auto& request = parser_->get();
    // Bodies are taken as sent: a compressed one would grow past every limit once unpacked.
    auto encoding = request[http::field::content_encoding];
    if (!encoding.empty() && !beast::iequals(encoding, "identity")) return refuse(415);
    if (!limit_body()) return;
    if (beast::iequals(request[http::field::expect], "100-continue")) {
      http::response<http::empty_body> go_on{http::status::continue_, request.version()};
      auto message = std::make_shared<http::response<http::empty_body>>(std::move(go_on));
      http::async_write(stream_, *message, [self = shared_from_this(), message](beast::error_code e, std::size_t) {
        if (e) return self->end();
        self->read_body();
      });
      return;
    }
    read_body();
  }

  // Sets the body cap of the request's path; a body larger than the common cap must first find
  // room in the budgets. False when the request was refused.
  bool limit_body() {
    if (parser_->is_done()) return true;  // no body at all
    std::string target(parser_->get().target());
    std::size_t cap = state_.limits.body_cap(target.substr(0, target.find('?')));
    auto declared = parser_->content_length();
    if (declared && *declared > cap) {
      refuse(413);
      return false;
    }
    parser_->body_limit(cap);
    std::size_t needed = declared ? static_cast<std::size_t>(*declared) : cap;
    if (needed <= state_.limits.body_bytes) return true;
    std::string network = network_;
    if (from_proxy_) {
      auto forwarded = parse_client_address(std::string(parser_->get()["X-Real-IP"]));
      if (forwarded) network = client_prefix(*forwarded);
    }
    body_hold_ = state_.large_bodies.take(network, needed);
    if (!body_hold_) {
      refuse(503);
      return false;
    }
    return true;
  }

  void read_body() {
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return self->on_read_error(error);
      self->dispatch();
    });
  }

  void on_read_error(beast::error_code error) {
    if (error == http::error::end_of_stream || error == beast::error::timeout || error == asio::error::operation_aborted)
      return end();
    // A trailer or a chunk extension that outgrows the read buffer is refused like a long header.
    if (error == http::error::header_limit || error == http::error::buffer_overflow) return refuse(431);
    if (error == http::error::body_limit) return refuse(413);
    if (error == http::error::partial_message || error == asio::error::connection_reset || error == asio::error::eof)
      return end();
    refuse(400);
  }

  void refuse(int status) {
    // The request line is kept as soon as it is read, even when a header or the body broke a limit.
    std::string path = parser_ ? std::string(parser_->get().target()) : "";
    unsigned version = parser_ && parser_->get().version() == 10 ? 10 : 11;
    // Fields are kept as they are read: a body over its limit still has the Origin it came with.
    std::string origin = parser_ ? std::string(parser_->get()["Origin"]) : "";
    HttpReply reply = state_.error_reply(status, path.substr(0, path.find('?')), origin);
    reply.close = true;
    write(std::move(reply), version, false);
  }

  void dispatch() {
    auto& message = parser_->get();
    HttpRequest request;
    request.method = std::string(message.method_string());
    std::string target(message.target());
    request.path = target.substr(0, target.find('?'));
    for (const auto& field : message) request.headers.emplace_back(field.name_string(), field.value());
    request.body = std::move(message.body());
    request.peer_address = address_;
    if (from_proxy_) {
      // Only an address is taken: the header ends up in the log and in the limits' keys.
      auto forwarded = parse_client_address(std::string(message["X-Real-IP"]));
      if (forwarded) request.peer_address = forwarded->to_string();
    }
    version_ = message.version();
    keep_alive_ = message.keep_alive();
    head_ = message.method() == http::verb::head;
    // The answer comes back on this connection's strand, whichever thread gives it.
    auto self = shared_from_this();
    state_.handler(std::move(request), [self](HttpReply reply) {
      asio::dispatch(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
        self->write(std::move(reply), self->version_, self->head_);
      });
    });
  }

  void write(HttpReply reply, unsigned version, bool head) {
    body_ = reply.body ? reply.body : std::make_shared<const std::string>();
    response_.emplace(static_cast<http::status>(reply.status), version);
    for (const auto& [name, value] : reply.headers) response_->insert(name, value);
    bool keep = keep_alive_ && !reply.close;
    response_->keep_alive(keep);
    if (head) {
      response_->content_length(body_->size());
    } else {
      response_->body() = http::span_body<const char>::value_type(body_->data(), body_->size());
      response_->prepare_payload();
    }
    stream_.expires_after(state_.limits.request_time);
    auto self = shared_from_this();
    if (head) {
      auto serializer = std::make_shared<http::response_serializer<http::span_body<const char>>>(*response_);
      http::async_write_header(stream_, *serializer, [self, serializer, keep](beast::error_code error, std::size_t) {
        self->after_write(error, keep);
      });
      return;
    }
    http::async_write(stream_, *response_, [self, keep](beast::error_code error, std::size_t) {
      self->after_write(error, keep);
    });
  }

  void after_write(beast::error_code error, bool keep) {
    body_hold_.reset();
    if (error) return end();
    if (!keep) return linger();
    keep_alive_ = true;
    read_header();
  }

  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(drain_time);
    drain();
  }

  void drain() {
    stream_.async_read_some(asio::buffer(drain_buffer_), [self = shared_from_this()](beast::error_code error, std::size_t n) {
      self->drained_ += n;
      if (error || self->drained_ >= drain_bytes) return self->end();
      self->drain();
    });
  }

  void end() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  HttpServer::State& state_;
  beast::tcp_stream stream_;
  std::string address_;
  std::string network_;
  bool from_proxy_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::optional<http::response<http::span_body<const char>>> response_;
  std::shared_ptr<const std::string> body_;
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool head_ = false;
  std::array<char, 16 * 1024> drain_buffer_{};
  std::size_t drained_ = 0;
  std::shared_ptr<void> body_hold_;  // the large body's place in the budgets, until it is answered
};

bool HttpServer::State::admit(const std::shared_ptr<Session>& session, const std::string& network) {
  std::shared_ptr<Session> evicted;
  {
    std::lock_guard lock(mutex);
    if (stopping) return false;
    auto& mine = per_network[network];
    if (!network.empty() && mine.size() >= limits.connections_per_address) return false;
    if (sessions.size() >= limits.connections) {
      // The proxy's connections are everyone's, so they are never the ones taken.
      auto largest = per_network.end();
      for (auto it = per_network.begin(); it != per_network.end(); ++it)
        if (!it->first.empty() && (largest == per_network.end() || it->second.size() > largest->second.size()))
          largest = it;
      if (largest == per_network.end() || largest->second.size() <= mine.size() + 1) return false;
      Session* oldest = largest->second.front();
      largest->second.erase(largest->second.begin());
      sessions.erase(oldest);
      evicted = oldest->alive();
    }
    mine.push_back(session.get());
    sessions.insert(session.get());
  }
  // Closed outside the lock: its destructor locks.
  if (evicted) evicted->close();
  return true;
}

void HttpServer::State::leave(Session* session, const std::string& network) {
  std::lock_guard lock(mutex);
  if (sessions.erase(session) == 0) return;
  auto found = per_network.find(network);
  if (found == per_network.end()) return;
  auto& list = found->second;
  list.erase(std::remove(list.begin(), list.end(), session), list.end());
  if (list.empty()) per_network.erase(found);
}

void HttpServer::State::accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
    on_accept(error, std::move(socket));
  });
}

void HttpServer::State::on_accept(beast::error_code error, tcp::socket socket) {
  if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
  if (error == asio::error::no_descriptors || error == asio::error::no_buffer_space || error == asio::error::no_memory) {
    accept_pause.expires_after(next_pause);
    next_pause = std::min(next_pause * 2, accept_pause_longest);
    accept_pause.async_wait([this](beast::error_code waited) {
      if (!waited && acceptor.is_open()) accept();
    });
    return;
  }
  next_pause = accept_pause_first;
  if (!error) {
    beast::error_code ignored;
    auto peer = socket.remote_endpoint(ignored);
    if (!ignored) {
      socket.set_option(tcp::no_delay(true), ignored);
      auto address = parse_client_address(peer.address().to_string());
      bool from_proxy = address && limits.proxies.contains(*address);
      std::string text = address ? address->to_string() : peer.address().to_string();
      std::string network = from_proxy ? "" : client_prefix(text);
      auto session = std::make_shared<Session>(*this, std::move(socket), text, network, from_proxy);
      // Over its limit a connection is closed unanswered: it costs nothing more than that.
      if (admit(session, network)) session->start();
    }
  }
  accept();
}

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler, ErrorReply error_reply, int threads)
    : state_(std::make_shared<State>(std::move(limits), std::move(error_reply), std::max(1, threads))) {
  state_->handler = std::move(handler);
}

HttpServer::~HttpServer() {
  stop();
  // Answers that arrived after the last event thread ended still hold their connections: let
  // them finish against the closed sockets so every connection is gone before the state is.
  state_->io.restart();
  state_->io.run();
}

int HttpServer::listen(const std::string& address, int port) {
  beast::error_code error;
  auto ip = asio::ip::make_address(address, error);
  if (error) throw std::runtime_error("not an IP address: " + address);
  tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
  auto& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  // Quick restarts, but never two servers sharing one port.
  if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " + error.message());
  return acceptor.local_endpoint().port();
}

namespace {

// What a connection's work throws ends that connection (its handler and the session it held go
// with the unwinding) and never the event thread, which goes on serving the others.
void serve_events(asio::io_context& io) {
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception& error) {
      log_event(std::string("a connection ended on a fault: ") + error.what());
    } catch (...) {
      log_event("a connection ended on a fault");
    }
  }
}

}  // namespace

void HttpServer::run() {
  asio::dispatch(state_->accepting, [state = state_] { state->accept(); });
  std::vector<std::thread> others;
  for (int i = 1; i < state_->threads; ++i) others.emplace_back([this] { serve_events(state_->io); });
  serve_events(state_->io);
  for (auto& thread : others) thread.join();
}

void HttpServer::stop() {
  asio::post(state_->accepting, [state = state_] {
    beast::error_code ignored;
    state->accept_pause.cancel();
    state->acceptor.close(ignored);
  });
  // Closed outside the lock: the last reference to a session may go with it, and its destructor locks.
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    for (Session* session : state_->sessions)
      if (auto alive = session->alive()) open.push_back(std::move(alive));
  }
  for (auto& session : open) session->close();
}

}  // namespace tovra::server
