#pragma once
// The account endpoint's decisions: one JSON request in, a status and a JSON answer out.
// Refusals the page can provoke are answered with status 200, `ok` false and a message for the
// user; requests the page never sends get a 4xx status.
#include <nlohmann/json.hpp>

#include <string>

#include "account_store.hpp"
#include "login_limiter.hpp"
#include "password.hpp"

namespace tovra::server {

struct ApiReply {
  int status;
  nlohmann::json body;
  std::string outcome;  // for the log: what happened, never what was sent
};

class AccountApi {
 public:
  AccountApi(AccountStore& store, PasswordHasher& hasher, LoginLimiter& limiter);

  ApiReply handle(const std::string& request_body, const std::string& client_address);

 private:
  ApiReply register_account(const nlohmann::json& request);
  ApiReply login(const nlohmann::json& request, const std::string& client_address);

  AccountStore& store_;
  PasswordHasher& hasher_;
  LoginLimiter& limiter_;
};

ApiReply refusal(const char* message, std::string outcome);
ApiReply bad_request(int status, std::string outcome);

}  // namespace tovra::server
