/*
 * Speaks plain TCP to the server under test, so that a test decides each byte sent and the
 * loopback address it comes from. The constructor binds and connects, and the destructor closes.
 * Reads are preceded by a poll with a time limit, so a silent server can't hang a test there.
 * Sending blocks while the server doesn't read, so a large request needs another thread to receive
 * meanwhile.
 */
#include "raw_connection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tovra::testing {

RawConnection::RawConnection(const std::string& url, const std::string& source) {
  auto colon = url.rfind(':');
  int port = std::stoi(url.substr(colon + 1));
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // The source port was left 0, so the kernel picks one. On failure the socket is closed here,
  // since the destructor won't run.
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(socket_);
    throw std::runtime_error("cannot connect from " + source + " to " + url);
  }
}

RawConnection::~RawConnection() { ::close(socket_); }

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would end
    // the test process. A call may also take only part of the bytes, hence the loop.
    auto n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string RawConnection::receive(std::chrono::milliseconds wait) {
  std::string all;
  char buffer[64 * 1024];
  for (;;) {
    pollfd ready{socket_, POLLIN, 0};
    // The wait starts anew after each piece, so it bounds the silence between pieces and not the
    // whole answer.
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return all;
    auto n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) return all;
    all.append(buffer, static_cast<std::size_t>(n));
  }
}

bool RawConnection::closed_within(std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{socket_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the check of the time left, which decides.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    // Bytes that arrive are dropped; 0 is an orderly close and a negative result, such as a reset,
    // counts as closed too.
    if (::recv(socket_, buffer, sizeof buffer, 0) <= 0) return true;
  }
}

int answers_in(const std::string& bytes) {
  int count = 0;
  // Counts status line beginnings, so two answers sent back to back give 2 and an empty text gives
  // 0.
  for (auto at = bytes.find("HTTP/1.1 "); at != std::string::npos; at = bytes.find("HTTP/1.1 ", at + 1)) ++count;
  return count;
}

}  // namespace tovra::testing
