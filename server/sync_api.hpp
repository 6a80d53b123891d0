#pragma once
// The sync endpoint's decisions: `POST /sync` actions, `PUT` and `GET /sync/blob/<blob>/<index>`.
// A request is read and checked on the caller's thread; the session check and the store run on
// a worker queue of sync's own, where one client network holds only a few places. Every request
// is counted against its network before it is queued, answers included that refuse it.
// Logs name what happened, never what was sent.
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "memory_counters.hpp"
#include "session_store.hpp"
#include "sync_store.hpp"
#include "work_queue.hpp"

namespace tovra::server {

struct SyncHttpRequest {
  std::string method;
  std::string path;
  std::string authorization;  // the Authorization header
  std::string body;
  std::string client_address;
};

struct SyncReply {
  int status = 200;
  nlohmann::json body;               // the JSON answer, unless `bytes`
  std::optional<std::string> bytes;  // a chunk's raw bytes
  std::string outcome;               // for the log
};

struct SyncCaps {
  static constexpr std::size_t json_body = 2 * 1024 * 1024;
  static constexpr std::size_t chunk_body = 1024 * 1024;
  static constexpr std::size_t data_bytes = 3 * 512 * 1024;  // an envelope's data, decoded
  static constexpr std::size_t stamp = 100;
  static constexpr std::size_t keys = 8 * 1024;
  static constexpr std::size_t label = 1024;
  static constexpr std::size_t wrapped = 2 * 1024;
  static constexpr std::int64_t chunks_per_blob = 65536;
  static constexpr std::int64_t pull_rows = 1000;
};

class SyncApi {
 public:
  SyncApi(SessionStore& sessions, SyncStore& store, int requests_per_minute);

  // Calls `done` once, on this thread or later on a worker's.
  void handle(SyncHttpRequest request, std::function<void(SyncReply)> done);

 private:
  SyncReply serve(const SyncHttpRequest& request, const SessionOwner& owner);
  SyncReply act(const std::string& body, const SyncCaller& caller);
  bool enter_queue(const std::string& network);
  void leave_queue(const std::string& network);

  SessionStore& sessions_;
  SyncStore& store_;
  int requests_per_minute_;
  MemoryCounters arrivals_;
  std::mutex queued_mutex_;
  std::unordered_map<std::string, int> queued_;
  WorkQueue work_;  // last: stops before what its jobs use goes away
};

// The reply to a refusal `code` of the protocol, with its status and bilingual message.
SyncReply sync_refusal(const std::string& code, nlohmann::json extra = nlohmann::json::object(),
                       std::string outcome = "");
// "/sync" or "/sync/blob/...": the paths this API answers.
bool is_sync_path(const std::string& path);

}  // namespace tovra::server
