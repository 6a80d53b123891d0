/*
 * Takes a sync request from its headers to its reply: it counts the request against a budget,
 * reserves a queue place for its network, and lets a worker check the session and serve it. JSON
 * requests are dispatched by their action, chunk paths by their HTTP method, and push and pull
 * have the session checked within their own store call. A table of recently live sessions,
 * refreshed after each check, decides which budgets the next request counts against; it never
 * replaces the store's check. Refusals are codes that one table turns into a status and a message.
 */
#include "sync_api.hpp"

#include <charconv>
#include <map>

#include "account_api.hpp"
#include "client_address.hpp"
#include "digests.hpp"
#include "messages.hpp"
#include "sync_request.hpp"

namespace tovra::server {
namespace {

using nlohmann::json;

// Shared by is_sync_path and chunk_of, which must agree on what a chunk's path looks like.
constexpr const char* blob_prefix = "/sync/blob/";
constexpr std::size_t max_live_sessions = 100000;

struct CodeMeaning {
  int status;
  const char* message;
};

// Holds the codes the store returns as well as those used here. A new code needs a row, or its
// refusal goes out as a 500 with the code "server".
const std::map<std::string, CodeMeaning>& meanings() {
  static const std::map<std::string, CodeMeaning> table = {
      {"session", {401, messages::sync_session}},
      {"removed", {403, messages::sync_removed}},
      {"not_enabled", {409, messages::sync_not_enabled}},
      {"enabled", {409, messages::sync_enabled}},
      {"not_enrolled", {409, messages::sync_not_enrolled}},
      {"quota", {409, messages::sync_quota}},
      {"too_large", {413, messages::sync_too_large}},
      {"gap", {409, messages::sync_gap}},
      {"seq_taken", {409, messages::sync_seq_taken}},
      {"reset", {409, messages::sync_reset}},
      {"busy", {503, messages::busy}},
      {"bad_request", {400, messages::bad_request}},
      {"not_found", {404, messages::sync_not_found}},
      {"server", {500, messages::server_fault}},
  };
  return table;
}

// "<blob>/<index>" of a chunk's path, or nothing when the path names none.
std::optional<std::pair<std::string, std::int64_t>> chunk_of(const std::string& path) {
  // The prefix is cut off by length alone, so the caller must have checked that the path begins
  // with it.
  std::string rest = path.substr(std::string(blob_prefix).size());
  auto slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  // "<blob>/12" gives index 12, while "<blob>/012", "<blob>/+1" and "<blob>/" give nothing. A
  // second slash ends up among the digits and is refused there.
  std::string blob = rest.substr(0, slash), digits = rest.substr(slash + 1);
  // Digits only, one way of writing each number: no sign, no leading zero.
  if (!is_sync_id(blob) || digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0') ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  std::int64_t index = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (error != std::errc() || end != digits.data() + digits.size() || index >= SyncCaps::chunks_per_blob)
    return std::nullopt;
  return std::make_pair(blob, index);
}

// The token of "Bearer <token>", when it has a token's form: 43 characters of base64url.
std::optional<std::string> bearer_token(const std::string& header) {
  const std::string scheme = "Bearer ";
  // The header must be exactly 50 characters, 7 for the scheme and 43 for the token, so trailing
  // spaces or another letter case in "Bearer " count as no token.
  if (header.size() != scheme.size() + 43 || header.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
  std::string token = header.substr(scheme.size());
  // isalnum follows the C locale and is undefined for negative values, hence the unsigned
  // character and the extra test that keeps it to ASCII.
  for (unsigned char c : token)
    if (!(std::isalnum(c) && c < 0x80) && c != '-' && c != '_') return std::nullopt;
  return token;
}

SyncReply from_result(const std::string& action, SyncResult result) {
  // An empty code means success. On a refusal the store's body still goes along, so the details it
  // gives reach the client.
  if (!result.code.empty()) return sync_refusal(result.code, std::move(result.body), "sync " + action + " refused: " + result.code);
  json body = std::move(result.body);
  body["ok"] = true;
  return {200, std::move(body), std::nullopt, "sync " + action};
}

}  // namespace

// Exactly "/sync", or anything under the blob prefix; "/sync/" alone is neither.
bool is_sync_path(const std::string& path) { return path == "/sync" || path.rfind(blob_prefix, 0) == 0; }

SyncReply sync_refusal(const std::string& code, json extra, std::string outcome) {
  // An unknown code is answered as "server", while the default outcome text keeps the code as it
  // was given.
  auto found = meanings().find(code);
  const CodeMeaning& meaning = found != meanings().end() ? found->second : meanings().at("server");
  json body = std::move(extra);
  // Written after the extra members, so these three win over members of the same name. A null
  // value becomes an object at this first assignment.
  body["ok"] = false;
  body["code"] = found != meanings().end() ? code : "server";
  // A "live" member only selects the message about join offers. It has to be read before the erase
  // below, which keeps it out of the reply.
  body["message"] = code == "busy" && body.contains("live") ? messages::sync_too_many_join_offers : meaning.message;
  body.erase("live");
  if (outcome.empty()) outcome = "sync refused: " + code;
  return {meaning.status, std::move(body), std::nullopt, std::move(outcome)};
}

SyncApi::SyncApi(SyncStore& store, int requests_per_minute, int workers)
    : store_(store), requests_per_minute_(requests_per_minute), work_(workers, 64) {}

// Being found here is no proof that the session still holds, as it may have ended since its last
// request. It only picks the budgets and lets the early check be skipped.
std::optional<std::int64_t> SyncApi::live_account(const std::string& token_hash) {
  std::lock_guard lock(live_mutex_);
  auto found = live_sessions_.find(token_hash);
  if (found == live_sessions_.end()) return std::nullopt;
  return found->second;
}

void SyncApi::remember(const std::string& token_hash, std::optional<std::int64_t> account) {
  std::lock_guard lock(live_mutex_);
  // No account means the session was refused, so it is forgotten and its next request counts
  // strictly.
  if (!account) {
    live_sessions_.erase(token_hash);
    return;
  }
  // Bounded: when full it starts again, and each session pays one strictly counted request.
  if (live_sessions_.size() >= max_live_sessions) live_sessions_.clear();
  live_sessions_[token_hash] = *account;
}

// A request with a session the server found live lately counts against its account and its
// network with generous budgets (a first sync of a large account), and a refusal of them is given
// back, so a device that waits gets through. Everything else (no session, an unknown, expired or
// revoked one, a removed device) counts strictly per network, refusals included: a guesser gets
// `requests_per_minute_` tries and no more, and its tries cost the database nothing past that.
bool SyncApi::counted(const std::string& network, const std::string& token_hash) {
  const auto minute = std::chrono::seconds(60);
  // An empty hash stands for a request without a usable token, which takes the strict path.
  auto account = token_hash.empty() ? std::nullopt : live_account(token_hash);
  if (!account) return arrivals_.take("sync:@" + network, requests_per_minute_, minute);
  std::string account_key = "sync-account:" + std::to_string(*account), network_key = "sync-live:@" + network;
  if (!arrivals_.take(account_key, requests_per_minute_ * session_requests_per_account_factor, minute)) {
    arrivals_.give_back(account_key);
    return false;
  }
  // The account's count was already taken above, so a refusal by the network has to give back
  // both; otherwise waiting devices would use up their account's budget.
  if (!arrivals_.take(network_key, requests_per_minute_ * session_requests_per_network_factor, minute)) {
    arrivals_.give_back(account_key);
    arrivals_.give_back(network_key);
    return false;
  }
  return true;
}

bool SyncApi::enter_queue(const std::string& network) {
  std::lock_guard lock(queued_mutex_);
  // The first request of a network creates its entry at zero. Each true result must be matched by
  // one leave_queue, or the network's places run out.
  int& held = queued_[network];
  if (held >= queued_per_network) return false;
  ++held;
  return true;
}

void SyncApi::leave_queue(const std::string& network) {
  std::lock_guard lock(queued_mutex_);
  auto found = queued_.find(network);
  // Entries are erased at zero, so the map holds only networks with work waiting or running.
  if (found != queued_.end() && --found->second <= 0) queued_.erase(found);
}

void SyncApi::handle(SyncHttpRequest request, std::function<void(SyncReply)> done) {
  std::string network = client_prefix(request.client_address);
  auto token = bearer_token(request.authorization);
  std::string token_hash = token ? sha256_hex(*token) : std::string();
  // Counting comes before the token is judged, so requests without one use up the budget too.
  if (!counted(network, token_hash)) {
    auto reply = sync_refusal("busy", json::object(), "sync refused: too many requests");
    // The code "busy" maps to 503; here the client itself sent too much, so the status becomes 429
    // while the body stays the same.
    reply.status = 429;
    return done(std::move(reply));
  }
  if (!token) return done(sync_refusal("session", json::object(), "sync refused: no session"));
  if (!enter_queue(network)) return done(sync_refusal("busy"));
  // The job shares the request, so copying the job does not copy a large body.
  auto shared = std::make_shared<SyncHttpRequest>(std::move(request));
  bool accepted = work_.submit([this, shared, token_hash, network, done] {
    SyncReply reply;
    try {
      reply = answer(*shared, token_hash);
    } catch (const std::exception& error) {
      reply = sync_refusal("server", json::object(), std::string("sync failed: ") + error.what());
    }
    // The place is freed before the reply goes out, so a client that sends its next request on
    // receiving it is not refused for this one.
    leave_queue(network);
    done(std::move(reply));
  });
  // A job that was not accepted will not run, so its place is given back and the caller answered
  // here.
  if (!accepted) {
    leave_queue(network);
    done(sync_refusal("busy"));
  }
}

SyncReply SyncApi::with_session(const std::string& token_hash, const SyncEntry& entry,
                                const std::function<SyncReply(const SyncCaller&)>& served) {
  // Runs before any refusal, so every check updates the table: a live session is remembered, an
  // unknown one or a removed device is dropped.
  remember(token_hash, entry.caller && !entry.removed ? std::optional(entry.caller->account) : std::nullopt);
  if (!entry.caller) return sync_refusal("session", json::object(), "sync refused: no session");
  if (entry.removed) return sync_refusal("removed");
  return served(*entry.caller);
}

SyncReply SyncApi::answer(const SyncHttpRequest& request, const std::string& token_hash) {
  // A session not found live lately is checked before its request is read: an unknown token costs
  // that one query and nothing more.
  std::optional<SyncEntry> entry;
  if (!live_account(token_hash)) {
    entry = store_.enter(token_hash);
    if (!entry->caller || entry->removed)
      return with_session(token_hash, *entry, [](const SyncCaller&) { return SyncReply{}; });  // refused
  }
  // Parsing without exceptions gives a discarded value for bad JSON. That is no object, so the
  // action stays empty and act refuses it. A chunk's path gets a null body and also has no action.
  json body = request.path == "/sync" ? json::parse(request.body, nullptr, false) : json();
  std::string action = body.is_object() && body.contains("action") && body["action"].is_string() ? body["action"] : "";
  if (action == "push" || action == "pull") {
    // The store checks the session in the same batch as its first statements, a round trip fewer;
    // a request's fault is told only to a live session.
    std::optional<SessionChecked> checked;
    std::string fault;
    // The members are read before the store is called, so a malformed request leaves `checked`
    // empty and its session may still be unverified.
    try {
      SyncMembers members(body);
      checked = action == "push" ? push(members, token_hash) : pull(members, token_hash);
    } catch (const BadSyncRequest& error) {
      fault = error.what();
    }
    if (checked)
      return with_session(token_hash, checked->entry,
                          [&](const SyncCaller&) { return from_result(action, std::move(checked->result)); });
    // A faulty request from a dead session is thus told about the session, not the fault. An entry
    // fetched above is reused to spare a second query.
    return with_session(token_hash, entry ? *entry : store_.enter(token_hash), [&](const SyncCaller&) {
      return sync_refusal("bad_request", json::object(), "sync " + action + " refused: " + fault);
    });
  }
  // Still empty for a session found live lately, so the store checks it now, before anything is
  // served.
  if (!entry) entry = store_.enter(token_hash);
  return with_session(token_hash, *entry, [&](const SyncCaller& caller) {
    return request.path == "/sync" ? act(body, caller) : serve_chunk(request, caller);
  });
}

SessionChecked SyncApi::push(const SyncMembers& members, const std::string& token_hash) {
  std::vector<IncomingEnvelope> envelopes;
  // All envelopes are read before the store sees one, so a single bad envelope refuses the whole
  // push.
  for (const auto& item : members.array("envelopes")) {
    if (!item.is_object()) throw BadSyncRequest("an envelope is not an object");
    SyncMembers envelope(item);
    IncomingEnvelope incoming;
    incoming.seq = envelope.integer("seq", 1, largest_safe_integer);
    incoming.stamp = envelope.text("stamp", SyncCaps::stamp);
    incoming.v = envelope.integer("v", 0, largest_safe_integer);
    incoming.data = envelope.text("data", SyncCaps::json_body, 0);
    incoming.bytes = decode_base64(incoming.data, SyncCaps::data_bytes);
    envelopes.push_back(std::move(incoming));
  }
  if (envelopes.empty()) throw BadSyncRequest("no envelopes");
  return store_.push(token_hash, envelopes);
}

SessionChecked SyncApi::pull(const SyncMembers& members, const std::string& token_hash) {
  std::int64_t since = members.integer("since", 0, largest_safe_integer);
  std::string chain = members.text("chain", 64, 0);
  // Starting from 0 there is nothing to continue, so the chain must be empty; from any later
  // position it must have 64 characters. A `since` of 7 with an empty chain is refused.
  if (since == 0 ? !chain.empty() : chain.size() != 64) throw BadSyncRequest("chain of the wrong form");
  std::int64_t limit = members.integer_or("limit", 1, SyncCaps::pull_rows, SyncCaps::pull_rows);
  return store_.pull(token_hash, since, chain, limit);
}

SyncReply SyncApi::serve_chunk(const SyncHttpRequest& request, const SyncCaller& caller) {
  auto chunk = chunk_of(request.path);
  if (!chunk) return sync_refusal("bad_request", json::object(), "sync refused: not a chunk's path");
  const auto& [blob, index] = *chunk;
  if (request.method == "PUT") {
    // An empty chunk is refused because serve_chunks uses length 0 to say that none is stored.
    if (request.body.empty() || request.body.size() > SyncCaps::chunk_body)
      return sync_refusal("bad_request", json::object(), "sync refused: chunk size");
    return from_result("chunk", store_.put_chunk(caller, blob, index, request.body));
  }
  // Any method other than PUT reads the chunk.
  auto bytes = store_.chunk(caller, blob, index);
  if (!bytes) return sync_refusal("not_found", json::object(), "sync chunk not found");
  return {200, json(), std::move(bytes), "sync chunk sent"};
}

// Many small pictures in one answer instead of a request each: the chunks asked for, each as its
// length (4 bytes, big-endian; 0 when none is stored, as a sealed chunk is never empty) and its
// bytes. An answer that stops early left the rest to be asked for again.
SyncReply SyncApi::serve_chunks(const SyncMembers& members, const SyncCaller& caller) {
  const auto& asked = members.array("chunks");
  if (asked.empty() || asked.size() > SyncCaps::chunks_asked) throw BadSyncRequest("chunks: from 1 to " + std::to_string(SyncCaps::chunks_asked));
  std::vector<ChunkName> wanted;
  for (const auto& item : asked) {
    if (!item.is_object()) throw BadSyncRequest("a chunk's name is not an object");
    SyncMembers name(item);
    // The upper bound is inclusive, hence the minus one; it allows the same indexes as a chunk's
    // path does.
    wanted.push_back({name.id("blob"), name.integer("index", 0, SyncCaps::chunks_per_blob - 1)});
  }
  std::string framed;
  for (const auto& bytes : store_.chunks(caller, wanted, SyncCaps::chunks_answer)) {
    const auto size = static_cast<std::uint32_t>(bytes ? bytes->size() : 0);
    // Sends the highest byte first: a chunk of 300 bytes is preceded by 00 00 01 2c. The frames
    // carry no names, so a client can match them to its request only by position.
    for (int shift = 24; shift >= 0; shift -= 8) framed.push_back(static_cast<char>((size >> shift) & 0xff));
    if (bytes) framed += *bytes;
  }
  return {200, json(), std::move(framed), "sync chunks sent"};
}

SyncReply SyncApi::act(const json& request, const SyncCaller& caller) {
  // push and pull were handled before this point, so they have no branch below.
  if (request.is_discarded() || !request.is_object() || !request.contains("action") || !request["action"].is_string())
    return sync_refusal("bad_request", json::object(), "sync refused: not a JSON request");
  std::string action = request["action"];
  try {
    // Each branch reads its members before its store call starts, so a missing or malformed one
    // ends in the catch below with nothing changed by the store.
    SyncMembers members(request);
    if (action == "status") return from_result(action, store_.status(caller));
    if (action == "enable")
      return from_result(action, store_.enable(caller, members.text("keys", SyncCaps::keys),
                                               members.base64("label", SyncCaps::label)));
    if (action == "enroll") return from_result(action, store_.enroll(caller, members.base64("label", SyncCaps::label)));
    if (action == "keys") return from_result(action, store_.replace_keys(caller, members.text("keys", SyncCaps::keys)));
    if (action == "join_offer")
      return from_result(action, store_.offer_join(caller, members.id("join"), members.base64("wrapped", SyncCaps::wrapped)));
    if (action == "join_take") return from_result(action, store_.take_join(caller, members.id("join")));
    if (action == "remove_device") return from_result(action, store_.remove_device(caller, members.text("device", 64)));
    // Answers with raw bytes, so it builds its own reply instead of going through from_result.
    if (action == "chunks") return serve_chunks(members, caller);
    if (action == "blob_have") return from_result(action, store_.blob_have(caller, members.id("blob")));
    if (action == "blob_done")
      return from_result(action, store_.blob_done(caller, members.id("blob"),
                                                  members.integer("count", 1, SyncCaps::chunks_per_blob)));
    if (action == "snapshot") {
      // Read into variables one by one because C++ does not fix the order in which arguments are
      // evaluated; with several faults, the first in this order is the one reported.
      std::string blob = members.id("blob");
      std::int64_t position = members.integer("position", 0, largest_safe_integer);
      std::string chain = members.text("chain", 64, 0);
      std::int64_t size = members.integer("size", 0, largest_safe_integer);
      std::int64_t chunks = members.integer("chunks", 1, SyncCaps::chunks_per_blob);
      return from_result(action, store_.snapshot(caller, blob, position, chain, size, chunks));
    }
  } catch (const BadSyncRequest& error) {
    return sync_refusal("bad_request", json::object(), "sync " + action + " refused: " + error.what());
  }
  return sync_refusal("bad_request", json::object(), "sync refused: unknown action");
}

}  // namespace tovra::server
