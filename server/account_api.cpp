#include "account_api.hpp"

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "event_log.hpp"
#include "messages.hpp"
#include "phone.hpp"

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
  std::size_t cap;
};

// The members an action needs, as texts; or the reply that refuses the request.
std::variant<std::vector<std::string>, ApiReply> read_members(const json& request, const std::vector<Member>& wanted) {
  std::vector<std::string> values;
  bool missing = false, too_long = false;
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
    if (values.back().size() > member.cap) too_long = true;
  }
  if (missing) return refusal(messages::missing_member, "refused: missing or empty member");
  if (too_long) return refusal(messages::too_long, "refused: member too long");
  return values;
}

ApiReply server_fault(const std::exception& error) {
  return {500, json{{"ok", false}, {"message", messages::server_fault}}, std::string("failed: ") + error.what()};
}

}  // namespace

ApiReply refusal(const char* message, std::string outcome) {
  return {200, json{{"ok", false}, {"message", message}}, std::move(outcome)};
}

ApiReply bad_request(int status, std::string outcome) {
  return {status, json{{"ok", false}, {"message", messages::bad_request}}, "rejected: " + std::move(outcome)};
}

AccountApi::AccountApi(AccountStore& store, PasswordHasher& hasher, AccountLimits& limits, int hash_threads)
    : store_(store),
      hasher_(hasher),
      limits_(limits),
      logins_(std::max(1, hash_threads), 64 * static_cast<std::size_t>(std::max(1, hash_threads))),
      registrations_(std::max(1, hash_threads / 2), 8) {}

void AccountApi::handle(const std::string& request_body, const std::string& client_address,
                        std::function<void(ApiReply)> done) {
  json request = json::parse(request_body, nullptr, false);
  if (request.is_discarded()) return done(bad_request(400, "body is not JSON"));
  if (!request.is_object()) return done(bad_request(400, "body is not a JSON object"));
  auto action = request.find("action");
  if (action == request.end() || !action->is_string()) return done(bad_request(400, "no action"));

  // Runs `work` on `queue`, or answers at once that the server is busy.
  auto queued = [&done](WorkQueue& queue, std::function<ApiReply()> work) {
    bool accepted = queue.submit([done, work = std::move(work)] {
      try {
        done(work());
      } catch (const std::exception& error) {
        done(server_fault(error));
      }
    });
    if (!accepted) done(refusal(messages::busy, "refused: busy"));
  };

  if (*action == "register") {
    auto members = read_members(request, {{"name", true, FieldCaps::name},
                                          {"phone", true, FieldCaps::phone},
                                          {"password", false, FieldCaps::password},
                                          {"device_id", true, FieldCaps::device_id}});
    if (auto* reply = std::get_if<ApiReply>(&members)) return done(std::move(*reply));
    auto values = std::get<std::vector<std::string>>(std::move(members));
    auto phone = normalise_phone(values[1]);
    if (phone.problem) return done(refusal(phone.problem, "register refused: not a mobile number"));
    if (character_count(values[2]) < min_password_characters)
      return done(refusal(messages::short_password, "register refused: password too short"));
    return queued(registrations_, [this, values, phone = phone.phone, client_address] {
      return register_account(values[0], phone, values[2], values[3], client_address);
    });
  }
  if (*action == "login") {
    auto members = read_members(request, {{"phone", true, FieldCaps::phone},
                                          {"password", false, FieldCaps::password},
                                          {"device_id", true, FieldCaps::device_id}});
    if (auto* reply = std::get_if<ApiReply>(&members)) return done(std::move(*reply));
    auto values = std::get<std::vector<std::string>>(std::move(members));
    return queued(logins_, [this, values, client_address] { return login(values[0], values[1], values[2], client_address); });
  }
  done(bad_request(400, "unknown action"));
}

ApiReply AccountApi::register_account(const std::string& name, const std::string& phone, const std::string& password,
                                      const std::string& device_id, const std::string& client_address) {
  if (!limits_.begin_registration(client_address))
    return refusal(messages::too_many_registrations, "register refused: too many registrations");
  // Checked before hashing so a taken phone costs no hash; the insert below still decides races.
  if (!store_.find({phone}).empty()) return refusal(messages::phone_taken, "register refused: phone taken");
  auto hash = hasher_.hash(password);
  if (!hash) throw std::runtime_error("password hashing ran out of memory");
  switch (store_.add(name, phone, *hash, device_id)) {
    case AddResult::added: return {200, json{{"ok", true}}, "registered"};
    case AddResult::phone_taken: return refusal(messages::phone_taken, "register refused: phone taken");
    case AddResult::not_stored: break;
  }
  return refusal(messages::not_stored, "register refused: the store could not write");
}

ApiReply AccountApi::login(const std::string& typed_phone, const std::string& password, const std::string& device_id,
                           const std::string& client_address) {
  // Accounts stored before numbers were read one way keep working: a phone that names no mobile
  // number is looked up as typed, and one the start-up left apart as a duplicate is tried too.
  auto reading = normalise_phone(typed_phone);
  std::vector<std::string> phones;
  if (!reading.problem) phones.push_back(reading.phone);
  if (reading.phone != typed_phone) phones.push_back(typed_phone);
  const std::string& key = phones.front();

  if (!limits_.begin_login(key, client_address))
    return refusal(messages::too_many_attempts, "login refused: too many attempts");
  auto candidates = store_.find(phones);
  if (candidates.empty()) {
    hasher_.verify_nothing(password);
    return refusal(messages::wrong_credentials, "login refused: wrong phone or password");
  }
  const Account* account = nullptr;
  for (const auto& candidate : candidates) {
    if (hasher_.verify(candidate.password_hash, password)) {
      account = &candidate;
      break;
    }
  }
  if (!account) return refusal(messages::wrong_credentials, "login refused: wrong phone or password");
  limits_.login_succeeded(key, client_address);

  // Bookkeeping only: a full disk or a busy database must not turn a correct login away.
  try {
    // An account made under an older cost moves to the current one while its password is at hand.
    if (hasher_.outdated(account->password_hash)) {
      if (auto fresh = hasher_.hash(password)) store_.replace_hash(account->id, *fresh);
    }
    store_.record_login(account->id, device_id);
  } catch (const std::exception& error) {
    log_event(client_address + " login kept, but its record was not written: " + error.what());
  }
  return {200, json{{"ok", true}, {"user", {{"id", account->id}, {"name", account->name}, {"phone", account->phone}}}},
          "logged in"};
}

}  // namespace tovra::server
