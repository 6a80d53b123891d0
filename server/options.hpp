#pragma once
// The server's settings, all from the command line.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tovra::server {

struct Options {
  std::string listen_address = "127.0.0.1";
  int port = 8080;  // 0 picks any free port
  std::string database = "var/accounts.sqlite3";  // a SQLite file, or a postgresql:// address
  std::string public_url;  // empty: derived from the address actually listened on
  std::string webapp_dir = "webapp";
  std::string installer = "dist/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe";
  std::string tls_cert;
  std::string tls_key;
  unsigned long long argon2_ops;        // defaults set from libsodium's interactive cost
  std::size_t argon2_mem_kib;
  int failures_per_phone = 10;
  int failures_per_address = 30;
  int failure_window_seconds = 15 * 60;
  int failures_per_phone_everywhere = 20;
  int registrations_per_address = 10;
  int registrations_total = 0;  // 0: no total
  int registration_window_seconds = 60 * 60;
  int connections_per_address = 32;
  int connections = 4096;
  std::string proxy;  // address of a trusted proxy in front
  int threads = 0;  // connection threads; 0: one per processor
  long long sync_quota = 1024LL * 1024 * 1024;  // bytes of sync data per account
  int sync_requests_per_minute = 600;
};

struct ParsedOptions {
  std::optional<Options> options;  // empty when the program should stop
  std::string message;             // usage or the reason for stopping
  bool failed = false;
};

ParsedOptions parse_options(const std::vector<std::string>& args);

}  // namespace tovra::server
