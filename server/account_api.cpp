/*
 * Turns one JSON request into one reply. handle parses and checks it on the caller's thread and
 * leaves the blocking part to worker queues: one step for a registration, two for a login or a
 * change of password, where a store lookup comes first and decides the priority of the password
 * check. A queued request holds one place for its network, taken before the job is submitted and
 * given back just before the reply goes out. Exceptions thrown by a job become a 500 reply, so the
 * client is answered on those paths too.
 */
#include "account_api.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "client_address.hpp"
#include "event_log.hpp"
#include "messages.hpp"
#include "phone.hpp"
#include "unicode_text.hpp"

namespace tovra::server {
namespace {

using nlohmann::json;

// A text of nothing but blanks comes back empty, which read_members then counts as missing.
std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  // The search from the end cannot fail, since a non-blank was found above. For " ab " first is 1
  // and the last non-blank is at 2, so 2 - 1 + 1 = 2 characters are kept.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// cap is compared with the bytes left after trimming.
struct Member {
  const char* name;
  bool trim;
  std::size_t cap;
};

// The members an action needs, as texts; or the reply that refuses the request.
std::variant<std::vector<std::string>, ApiReply> read_members(const json& request, const std::vector<Member>& wanted) {
  std::vector<std::string> values;
  // Only noted in the loop, so a wrong type or a NUL further down the list is answered first; a
  // request with both of these faults is told of the missing member.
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
    // No store keeps a NUL whole (PostgreSQL's text ends there): refused before anything is stored or counted.
    if (values.back().find('\0') != std::string::npos)
      return refusal(messages::unusable_character, "refused: NUL in a member");
    if (values.back().empty()) missing = true;
    if (values.back().size() > member.cap) too_long = true;
  }
  if (missing) return refusal(messages::missing_member, "refused: missing or empty member");
  if (too_long) return refusal(messages::too_long, "refused: member too long");
  return values;
}

// The exception's text goes into the outcome only; the client gets the fixed message.
ApiReply server_fault(const std::exception& error) {
  return {500, json{{"ok", false}, {"message", messages::server_fault}}, std::string("failed: ") + error.what()};
}

}  // namespace

ApiReply refusal(const char* message, std::string outcome) {
  return {200, json{{"ok", false}, {"message", message}}, std::move(outcome)};
}

// The body is the same whatever was wrong with the request; only the outcome tells the cases
// apart.
ApiReply bad_request(int status, std::string outcome) {
  return {status, json{{"ok", false}, {"message", messages::bad_request}}, "rejected: " + std::move(outcome)};
}

// With hash_threads 4 the logins get 4 and 256, the registrations 2 and 8. With 1, the half rounds
// down to 0 and is raised to 1. max comes before the cast, so a negative number cannot turn into a
// huge size.
AccountApi::AccountApi(AccountStore& store, SessionStore& sessions, PasswordHasher& hasher, AccountLimits& limits,
                       int hash_threads)
    : store_(store),
      sessions_(sessions),
      hasher_(hasher),
      limits_(limits),
      logins_(std::max(1, hash_threads), 64 * static_cast<std::size_t>(std::max(1, hash_threads))),
      registrations_(std::max(1, hash_threads / 2), 8),
      lookups_(1, 1024) {}

// Checks and counts under one lock, so two parallel requests cannot both take the last place. Each
// true must be matched by exactly one leave_queue.
bool AccountApi::enter_queue(const std::string& network) {
  std::lock_guard lock(queued_mutex_);
  int& held = queued_[network];
  if (held >= queued_per_network) return false;
  ++held;
  return true;
}

// Drops the entry with its last place, so the map holds only networks with requests under way and
// does not grow with every address seen.
void AccountApi::leave_queue(const std::string& network) {
  std::lock_guard lock(queued_mutex_);
  auto found = queued_.find(network);
  if (found != queued_.end() && --found->second <= 0) queued_.erase(found);
}

// The checks of shape and members come before arrivals_ is touched, so a request refused by them
// is not counted there.
void AccountApi::handle(const std::string& request_body, const std::string& client_address,
                        std::function<void(ApiReply)> done) {
  // With exceptions turned off, a body that does not parse yields a discarded value, tested next.
  json request = json::parse(request_body, nullptr, false);
  if (request.is_discarded()) return done(bad_request(400, "body is not JSON"));
  if (!request.is_object()) return done(bad_request(400, "body is not a JSON object"));
  auto action = request.find("action");
  if (action == request.end() || !action->is_string()) return done(bad_request(400, "no action"));
  std::string network = client_prefix(client_address);
  const auto& settings = limits_.settings();

  // Runs `work` on `queue`, or answers at once that the server is busy. The place the network
  // holds in the queue is given back once the work is done.
  auto queued = [this, &done, &network](WorkQueue& queue, std::function<ApiReply()> work) {
    if (!enter_queue(network)) return done(refusal(messages::busy, "refused: busy"));
    // The job may outlive this call, so it holds its own copies of done and network; the originals
    // stay usable for the busy answer below.
    bool accepted = queue.submit([this, done, network, work = std::move(work)] {
      ApiReply reply;
      try {
        reply = work();
      } catch (const std::exception& error) {
        // Caught inside the job, so that the place is still given back and the client still
        // answered.
        reply = server_fault(error);
      }
      // Before done, so a client that sends its next request on getting this reply finds the place
      // free.
      leave_queue(network);
      done(std::move(reply));
    });
    if (!accepted) {
      leave_queue(network);
      done(refusal(messages::busy, "refused: busy"));
    }
  };

  if (*action == "register") {
    // The order fixes the indexes used below: values[0] is the name, values[3] the device. The
    // password is not trimmed, as blanks at its ends belong to it.
    auto members = read_members(request, {{"name", true, FieldCaps::name},
                                          {"phone", true, FieldCaps::phone},
                                          {"password", false, FieldCaps::password},
                                          {"device_id", true, FieldCaps::device_id}});
    if (auto* reply = std::get_if<ApiReply>(&members)) return done(std::move(*reply));
    auto values = std::get<std::vector<std::string>>(std::move(members));
    auto phone = normalise_phone(values[1]);
    // When set, problem is itself the message for the user.
    if (phone.problem) return done(refusal(phone.problem, "register refused: not a mobile number"));
    if (character_count(values[2]) < min_password_characters)
      return done(refusal(messages::short_password, "register refused: password too short"));
    // begin_registration counts the network again, through limits_, once the job runs.
    if (!arrivals_.take("register:@" + network, settings.registrations_per_address, settings.registration_window))
      return done(refusal(messages::too_many_registrations, "register refused: too many registrations"));
    return queued(registrations_, [this, values, phone = phone.phone, network] {
      return register_account(values[0], phone, values[2], values[3], network);
    });
  }
  if (*action == "login" || *action == "change_password") {
    bool changing = *action == "change_password";
    std::vector<Member> wanted{{"phone", true, FieldCaps::phone},
                               {"password", false, FieldCaps::password},
                               {"device_id", true, FieldCaps::device_id}};
    // Added last, so values[0] to values[2] mean the same for both actions.
    if (changing) wanted.push_back({"new_password", false, FieldCaps::password});
    auto members = read_members(request, wanted);
    if (auto* reply = std::get_if<ApiReply>(&members)) return done(std::move(*reply));
    auto values = std::get<std::vector<std::string>>(std::move(members));
    // Left empty for a plain login; login tells the two actions apart by this alone.
    std::optional<std::string> new_password;
    if (changing) {
      if (character_count(values[3]) < min_password_characters)
        return done(refusal(messages::short_password, "change_password refused: password too short"));
      new_password = values[3];
    }
    // Counted before the outcome is known, and taken back in finish after a success. With the
    // default limit of 30, the 30th attempt in a window passes and the 31st is refused.
    if (!arrivals_.take("login:@" + network, settings.failures_per_address, settings.failure_window))
      return done(refusal(messages::too_many_attempts, "login refused: too many attempts"));
    // The queued helper would give the place back after the lookup; here one place spans both the
    // lookup and the password check.
    if (!enter_queue(network)) return done(refusal(messages::busy, "refused: busy"));
    // From here on every path must end in exactly one call of finish, or the network loses a place
    // for good.
    auto finish = [this, done, network](ApiReply reply) {
      leave_queue(network);
      // A correct login is no attempt against the network.
      if (reply.body.value("ok", false)) arrivals_.give_back("login:@" + network);
      done(std::move(reply));
    };
    bool accepted = lookups_.submit([this, values, network, finish, new_password] {
      LoginLookup found;
      try {
        found = look_up(values[0], values[2]);
      } catch (const std::exception& error) {
        return finish(server_fault(error));
      }
      bool urgent = found.known_device;
      // The lookup job ends once the login is queued, so a slow hash does not hold up other
      // lookups.
      bool queued_up = logins_.submit(
          [this, values, network, finish, new_password, found = std::move(found)] {
            ApiReply reply;
            try {
              // The typed phone is not passed on: found.key stands for it.
              reply = login(found, values[1], values[2], network, new_password);
            } catch (const std::exception& error) {
              reply = server_fault(error);
            }
            finish(std::move(reply));
          },
          urgent);
      if (!queued_up) finish(refusal(messages::busy, "refused: busy"));
    });
    if (!accepted) finish(refusal(messages::busy, "refused: busy"));
    // Without this return the request would also be answered as an unknown action.
    return;
  }
  done(bad_request(400, "unknown action"));
}

// The limits come before the hash, so a registration over them costs no hashing.
ApiReply AccountApi::register_account(const std::string& name, const std::string& phone, const std::string& password,
                                      const std::string& device_id, const std::string& network) {
  switch (limits_.begin_registration(network)) {
    case RegistrationGate::open: break;
    case RegistrationGate::network_limit:
      return refusal(messages::too_many_registrations, "register refused: too many registrations");
    case RegistrationGate::total_limit:
      return refusal(messages::registrations_paused, "register refused: registrations total reached");
  }
  // Hashed whether or not the phone is taken: a taken phone costs as much and answers as slowly.
  auto hash = hasher_.hash(nfc(password));
  // Thrown rather than refused, so the job in handle answers with a 500.
  if (!hash) throw std::runtime_error("password hashing ran out of memory");
  switch (store_.add(name, phone, *hash, device_id)) {
    case AddResult::added: return {200, json{{"ok", true}}, "registered"};
    case AddResult::phone_taken: return refusal(messages::phone_taken, "register refused: phone taken");
    case AddResult::not_stored: break;
  }
  return refusal(messages::not_stored, "register refused: the store could not write");
}

AccountApi::LoginLookup AccountApi::look_up(const std::string& typed_phone, const std::string& device_id) {
  // Accounts stored before numbers were read one way keep working: a phone that names no mobile
  // number is looked up as typed, and one the start-up left apart as a duplicate is tried too.
  auto reading = normalise_phone(typed_phone);
  std::vector<std::string> phones;
  // A readable number goes first and so becomes the key: different spellings of it share one
  // count.
  if (!reading.problem) phones.push_back(reading.phone);
  if (reading.phone != typed_phone) phones.push_back(typed_phone);
  LoginLookup found;
  found.key = phones.front();
  found.candidates = store_.find(phones);
  // No candidates gives false. read_members has refused an empty device_id, so an empty device
  // field in an account matches nothing.
  found.known_device = std::any_of(found.candidates.begin(), found.candidates.end(), [&](const Account& account) {
    return account.registered_device == device_id || account.last_login_device == device_id;
  });
  return found;
}

// The order matters: the attempt is counted before any password is tested and taken back once one
// matches. After that, a store failure fails a change of password but is only logged for a plain
// login.
ApiReply AccountApi::login(const LoginLookup& found, const std::string& password, const std::string& device_id,
                           const std::string& network, const std::optional<std::string>& new_password) {
  const std::string& key = found.key;
  const auto& candidates = found.candidates;
  if (limits_.begin_login(key, network, found.known_device) != LoginGate::open)
    return refusal(messages::too_many_attempts, "login refused: too many attempts");

  // Passwords are kept in normal form C; one kept before that matches as it was typed, and moves
  // to the normal form below.
  std::string normal = nfc(password);
  std::vector<std::string> tries{normal};
  if (normal != password) tries.push_back(password);
  if (candidates.empty()) {
    // As many checks as one account with a wrong password would cost; without them an unknown
    // phone would be answered sooner than a known one.
    for (const auto& tried : tries) hasher_.verify_nothing(tried);
    return refusal(messages::wrong_credentials, "login refused: wrong phone or password");
  }
  // Points into found, which must outlive its use here.
  const Account* account = nullptr;
  bool typed_form = false;
  for (const auto& candidate : candidates) {
    for (std::size_t i = 0; i < tries.size() && !account; ++i) {
      if (hasher_.verify(candidate.password_hash, tries[i])) {
        account = &candidate;
        // Index 1 is the password as typed, so the stored hash is not of the normal form.
        typed_form = i > 0;
      }
    }
    if (account) break;
  }
  if (!account) return refusal(messages::wrong_credentials, "login refused: wrong phone or password");
  limits_.login_succeeded(key, network);

  if (new_password) {
    // The new password replaces the old everywhere: every other device must log in again.
    auto fresh = hasher_.hash(nfc(*new_password));
    if (!fresh) throw std::runtime_error("password hashing ran out of memory");
    // The hash is replaced first: if that throws, the sessions are untouched and the old password
    // still stands.
    store_.replace_hash(account->id, *fresh);
    std::string session = sessions_.issue_only(account->id, device_id);
    return {200, json{{"ok", true}, {"session", session}}, "password changed"};
  }

  // Bookkeeping only: a full disk or a busy database must not turn a correct login away.
  try {
    // An account made under an older cost, or before passwords were normalised, moves to the
    // current form while its password is at hand.
    if (typed_form || hasher_.outdated(account->password_hash)) {
      // If hashing runs out of memory the old hash stays, still matches, and is tried again at the
      // next login.
      if (auto fresh = hasher_.hash(normal)) store_.replace_hash(account->id, *fresh);
    }
    store_.record_login(account->id, device_id);
  } catch (const std::exception& error) {
    log_event(network + " login kept, but its record was not written: " + error.what());
  }
  json reply{{"ok", true}, {"user", {{"id", account->public_id}, {"name", account->name}, {"phone", account->phone}}}};
  // Without a session the login still opens the page; only sync asks to log in again.
  try {
    // In a try of its own, so a failed record above does not cost the client its session.
    reply["session"] = sessions_.issue(account->id, device_id);
  } catch (const std::exception& error) {
    log_event(network + " login kept, but its session was not stored: " + error.what());
  }
  return {200, std::move(reply), "logged in"};
}

}  // namespace tovra::server
