#pragma once
// The account endpoint's decisions: one JSON request in, a status and a JSON answer out.
// Refusals the page can provoke are answered with status 200, `ok` false and a message for the
// user; requests the page never sends get a 4xx status.
//
// A request is read and checked on the caller's thread; what blocks (the limits' counters, the
// store, the slow password hash) runs on one of two worker queues. Registrations have their own,
// smaller queue, so a flood of them can take at most its share of the processor while logins go on.
// Every request that does not end in a login, "busy" answers included, is counted against the
// client's network before it is queued, and one network holds only a few places in a queue, so
// nobody can keep the queues full for free. A login first looks its phone up (quickly, on a queue
// of its own); one from a device that registered or logged in to that account before is the
// owner's and jumps ahead of every other login waiting for a hash.
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "account_limits.hpp"
#include "account_store.hpp"
#include "memory_counters.hpp"
#include "password.hpp"
#include "session_store.hpp"
#include "work_queue.hpp"

namespace tovra::server {

struct ApiReply {
  int status;
  nlohmann::json body;
  std::string outcome;  // for the log: what happened, never what was sent
};

// The longest values accepted, in bytes of UTF-8.
struct FieldCaps {
  static constexpr std::size_t name = 400;
  static constexpr std::size_t phone = 64;
  static constexpr std::size_t device_id = 64;
  static constexpr std::size_t password = 1024;
};
inline constexpr std::size_t min_password_characters = 8;
// Places one client network may hold in a worker queue at once.
inline constexpr int queued_per_network = 4;

class AccountApi {
 public:
  // `hash_threads` logins are checked at once; registrations get half as many threads, at least one.
  AccountApi(AccountStore& store, SessionStore& sessions, PasswordHasher& hasher, AccountLimits& limits,
             int hash_threads);

  // Calls `done` once, on this thread or later on a worker's.
  void handle(const std::string& request_body, const std::string& client_address, std::function<void(ApiReply)> done);

 private:
  ApiReply register_account(const std::string& name, const std::string& phone, const std::string& password,
                            const std::string& device_id, const std::string& network);
  struct LoginLookup {
    std::string key;  // the phone the limits count
    std::vector<Account> candidates;
    bool known_device = false;
  };
  LoginLookup look_up(const std::string& typed_phone, const std::string& device_id);
  // A login, or with `new_password` a change of password: checked alike, costing alike.
  ApiReply login(const LoginLookup& found, const std::string& password, const std::string& device_id,
                 const std::string& network, const std::optional<std::string>& new_password = std::nullopt);
  // Whether `network` may queue one more job; `leave_queue` gives the place back.
  bool enter_queue(const std::string& network);
  void leave_queue(const std::string& network);

  AccountStore& store_;
  SessionStore& sessions_;
  PasswordHasher& hasher_;
  AccountLimits& limits_;
  // Requests counted as they arrive, in this process: what the queues never see is counted too.
  MemoryCounters arrivals_;
  std::mutex queued_mutex_;
  std::unordered_map<std::string, int> queued_;
  // Last, so they stop (and finish their running jobs) before anything those jobs use goes away.
  WorkQueue logins_;
  WorkQueue registrations_;
  // Last of all: its jobs hand work on to the login queue, which must still be there.
  WorkQueue lookups_;
};

ApiReply refusal(const char* message, std::string outcome);
ApiReply bad_request(int status, std::string outcome);

}  // namespace tovra::server
