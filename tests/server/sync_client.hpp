#pragma once
// One device of an account, speaking to the sync endpoint as the page does: it logs in for a
// session and sends its requests with it.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "server_process.hpp"

namespace tovra::testing {

struct SyncAnswer {
  int status = 0;
  nlohmann::json body;  // null when the answer was not JSON
  std::string raw;
};

class SyncDevice {
 public:
  // Registers the phone when `register_first`, then logs in from `device`.
  SyncDevice(const TestServer& server, const std::string& phone, const std::string& device, bool register_first = false,
             const std::string& password = "sync-password");

  void log_in();
  SyncAnswer post(const nlohmann::json& request) const;
  SyncAnswer post_text(const std::string& body) const;
  // POSTs and expects {ok:true}; gives the answer.
  nlohmann::json ok(const nlohmann::json& request) const;
  SyncAnswer put_chunk(const std::string& blob, int index, const std::string& bytes) const;
  SyncAnswer get_chunk(const std::string& blob, int index) const;

  const TestServer* server;
  std::string phone, device, password, session;
};

// An envelope of `seq` whose data is base64 of `bytes`.
nlohmann::json envelope(int seq, const std::string& bytes, const std::string& stamp = "stamp");
std::string base64(const std::string& bytes);
// A list even of one: a braced single json would be taken as that json itself.
nlohmann::json push(const std::vector<nlohmann::json>& envelopes);
nlohmann::json pull(long since = 0, const std::string& chain = "");
std::string sha256_hex(const std::string& bytes);

}  // namespace tovra::testing
