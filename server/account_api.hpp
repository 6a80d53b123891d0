#pragma once
// The account endpoint's decisions: one JSON request in, a status and a JSON answer out.
// Refusals the page can provoke are answered with status 200, `ok` false and a message for the
// user; requests the page never sends get a 4xx status.
//
// A request is read and checked on the caller's thread; what blocks (the limits' counters, the
// store, the slow password hash) runs on one of two worker queues. Registrations have their own,
// smaller queue, so a flood of them can take at most its share of the processor while logins go on.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "account_limits.hpp"
#include "account_store.hpp"
#include "password.hpp"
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

class AccountApi {
 public:
  // `hash_threads` logins are checked at once; registrations get half as many threads, at least one.
  AccountApi(AccountStore& store, PasswordHasher& hasher, AccountLimits& limits, int hash_threads);

  // Calls `done` once, on this thread or later on a worker's.
  void handle(const std::string& request_body, const std::string& client_address, std::function<void(ApiReply)> done);

 private:
  ApiReply register_account(const std::string& name, const std::string& phone, const std::string& password,
                            const std::string& device_id, const std::string& client_address);
  ApiReply login(const std::string& typed_phone, const std::string& password, const std::string& device_id,
                 const std::string& client_address);

  AccountStore& store_;
  PasswordHasher& hasher_;
  AccountLimits& limits_;
  // Last, so they stop (and finish their running jobs) before anything those jobs use goes away.
  WorkQueue logins_;
  WorkQueue registrations_;
};

ApiReply refusal(const char* message, std::string outcome);
ApiReply bad_request(int status, std::string outcome);

}  // namespace tovra::server
