#pragma once
// The sync endpoint's decisions: `POST /sync` actions, `PUT` and `GET /sync/blob/<blob>/<index>`.
// A request is read and checked on the caller's thread; the session check and the store run on
// a worker queue of sync's own, with a database connection per worker, where one client network
// holds only a few places. Every request is counted before it is queued (see SyncApi::counted).
// Logs name what happened, never what was sent.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "memory_counters.hpp"
#include "session_store.hpp"
#include "sync_request.hpp"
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
  // 2 MiB, and room for one envelope of the largest data (its base64 alone is 2 MiB) with its members.
  static constexpr std::size_t json_body = 2 * 1024 * 1024 + 16 * 1024;
  static constexpr std::size_t chunk_body = 1024 * 1024;
  static constexpr std::size_t data_bytes = 3 * 512 * 1024;  // an envelope's data, decoded
  static constexpr std::size_t stamp = 100;
  static constexpr std::size_t keys = 8 * 1024;
  static constexpr std::size_t label = 1024;
  static constexpr std::size_t wrapped = 2 * 1024;
  static constexpr std::int64_t chunks_per_blob = 65536;
  static constexpr std::int64_t pull_rows = 1000;
  // One `chunks` request: chunks asked for, and the bytes answered (past the first chunk).
  static constexpr std::size_t chunks_asked = 64;
  static constexpr std::size_t chunks_answer = 2 * 1024 * 1024;
};

// Requests per minute of a session already seen live, per account and per network, for each
// request per minute allowed to a network otherwise: a first sync of a large account makes
// thousands of requests within minutes.
inline constexpr int session_requests_per_account_factor = 10;
inline constexpr int session_requests_per_network_factor = 20;

class SyncApi {
 public:
  // `workers`: requests whose database work runs at once (one connection of the store's each).
  SyncApi(SyncStore& store, int requests_per_minute, int workers);

  // Calls `done` once, on this thread or later on a worker's.
  void handle(SyncHttpRequest request, std::function<void(SyncReply)> done);

 private:
  // The reply to a request whose Authorization header has the form of a token.
  SyncReply answer(const SyncHttpRequest& request, const std::string& token_hash);
  // The session's refusal, or what `served` gives for its caller.
  SyncReply with_session(const std::string& token_hash, const SyncEntry& entry,
                         const std::function<SyncReply(const SyncCaller&)>& served);
  // Push and pull check the session themselves; BadSyncRequest when a member is wrong.
  SessionChecked push(const SyncMembers& members, const std::string& token_hash);
  SessionChecked pull(const SyncMembers& members, const std::string& token_hash);
  SyncReply serve_chunk(const SyncHttpRequest& request, const SyncCaller& caller);
  SyncReply serve_chunks(const SyncMembers& members, const SyncCaller& caller);
  // The other actions of `POST /sync`, for a caller already checked.
  SyncReply act(const nlohmann::json& request, const SyncCaller& caller);
  bool enter_queue(const std::string& network);
  void leave_queue(const std::string& network);
  bool counted(const std::string& network, const std::string& token_hash);
  std::optional<std::int64_t> live_account(const std::string& token_hash);
  void remember(const std::string& token_hash, std::optional<std::int64_t> account);

  SyncStore& store_;
  int requests_per_minute_;
  MemoryCounters arrivals_;
  // Sessions found live lately (their SHA-256, as stored) and their accounts: only for counting,
  // every request's session is still checked in the database.
  std::mutex live_mutex_;
  std::unordered_map<std::string, std::int64_t> live_sessions_;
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
