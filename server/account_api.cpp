#include "account_api.hpp"

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "messages.hpp"

namespace tovra::server {
namespace {

using nlohmann::json;

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

struct Member {
  const char* name;
  bool trim;
};

// The members an action needs, as texts; or the reply that refuses the request.
std::variant<std::vector<std::string>, ApiReply> read_members(const json& request, const std::vector<Member>& wanted) {
  std::vector<std::string> values;
  bool missing = false;
  for (const auto& member : wanted) {
    auto found = request.find(member.name);
    if (found == request.end()) {
      missing = true;
      values.emplace_back();
      continue;
    }
    if (!found->is_string()) return bad_request(400, std::string("member ") + member.name + " is not a text");
    values.push_back(member.trim ? trimmed(found->get<std::string>()) : found->get<std::string>());
    if (values.back().empty()) missing = true;
  }
  if (missing) return refusal(messages::missing_member, "refused: missing or empty member");
  return values;
}

}  // namespace

ApiReply refusal(const char* message, std::string outcome) {
  return {200, json{{"ok", false}, {"message", message}}, std::move(outcome)};
}

ApiReply bad_request(int status, std::string outcome) {
  return {status, json{{"ok", false}, {"message", messages::bad_request}}, "rejected: " + std::move(outcome)};
}

AccountApi::AccountApi(AccountStore& store, PasswordHasher& hasher, LoginLimiter& limiter)
    : store_(store), hasher_(hasher), limiter_(limiter) {}

ApiReply AccountApi::handle(const std::string& request_body, const std::string& client_address) {
  json request = json::parse(request_body, nullptr, false);
  if (request.is_discarded()) return bad_request(400, "body is not JSON");
  if (!request.is_object()) return bad_request(400, "body is not a JSON object");
  auto action = request.find("action");
  if (action == request.end() || !action->is_string()) return bad_request(400, "no action");
  try {
    if (*action == "register") return register_account(request);
    if (*action == "login") return login(request, client_address);
  } catch (const std::exception& error) {
    return {500, json{{"ok", false}, {"message", messages::server_fault}}, std::string("failed: ") + error.what()};
  }
  return bad_request(400, "unknown action");
}

ApiReply AccountApi::register_account(const json& request) {
  auto members = read_members(request, {{"name", true}, {"phone", true}, {"password", false}, {"device_id", true}});
  if (auto* reply = std::get_if<ApiReply>(&members)) return std::move(*reply);
  const auto& values = std::get<std::vector<std::string>>(members);
  const std::string &name = values[0], &phone = values[1], &password = values[2], &device_id = values[3];

  // Checked before hashing so a taken phone costs no hash; the insert below still decides races.
  if (store_.find(phone)) return refusal(messages::phone_taken, "register refused: phone taken");
  auto hash = hasher_.hash(password);
  if (!hash) throw std::runtime_error("password hashing ran out of memory");
  if (store_.add(name, phone, *hash, device_id) == AddResult::phone_taken)
    return refusal(messages::phone_taken, "register refused: phone taken");
  return {200, json{{"ok", true}}, "registered"};
}

ApiReply AccountApi::login(const json& request, const std::string& client_address) {
  auto members = read_members(request, {{"phone", true}, {"password", false}, {"device_id", true}});
  if (auto* reply = std::get_if<ApiReply>(&members)) return std::move(*reply);
  const auto& values = std::get<std::vector<std::string>>(members);
  const std::string &phone = values[0], &password = values[1], &device_id = values[2];

  if (!limiter_.begin(phone, client_address)) return refusal(messages::too_many_attempts, "login refused: too many attempts");
  auto account = store_.find(phone);
  if (!account) {
    hasher_.verify_nothing(password);
    return refusal(messages::wrong_credentials, "login refused: wrong phone or password");
  }
  if (!hasher_.verify(account->password_hash, password))
    return refusal(messages::wrong_credentials, "login refused: wrong phone or password");
  limiter_.succeeded(phone, client_address);

  // An account made under an older cost moves to the current one while its password is at hand.
  if (hasher_.outdated(account->password_hash)) {
    if (auto fresh = hasher_.hash(password)) store_.replace_hash(account->id, *fresh);
  }
  store_.record_login(account->id, device_id);
  return {200, json{{"ok", true}, {"user", {{"id", account->id}, {"name", account->name}, {"phone", account->phone}}}},
          "logged in"};
}

}  // namespace tovra::server
