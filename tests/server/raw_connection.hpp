#pragma once
// A bare TCP connection to the server, for sending what no HTTP client would: trickled headers,
// broken framing, more than one request at once, from any loopback address.
#include <chrono>
#include <string>

namespace tovra::testing {

class RawConnection {
 public:
  // Connects to the host and port of `url` from the loopback address `source`.
  explicit RawConnection(const std::string& url, const std::string& source = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False once the server has closed the connection.
  bool send(const std::string& bytes);
  // Everything the server sends until it closes the connection or `wait` passes without a byte.
  std::string receive(std::chrono::milliseconds wait = std::chrono::seconds(10));
  // True when the server closes the connection within `deadline`.
  bool closed_within(std::chrono::milliseconds deadline);

 private:
  int socket_ = -1;
};

// How many HTTP answers `bytes` holds.
int answers_in(const std::string& bytes);

}  // namespace tovra::testing
