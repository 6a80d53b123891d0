/*
 * Plays one device that syncs with a test server, and builds the requests such a device sends. The
 * constructor logs in, and the session token from that login goes as a bearer token with each
 * later request. `post` and the chunk calls hand back any answer, refusals included, while `ok`
 * throws unless the request succeeded. A device holds only a pointer to its `TestServer`, which
 * must outlive it and its copies.
 */
#include "sync_client.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace tovra::testing {
namespace {

// Throws only when no answer came at all. A body that is not JSON, as a chunk's bytes may be,
// leaves `body` null and is still there in `raw`.
SyncAnswer answer_of(const httplib::Result& result) {
  if (!result) throw std::runtime_error("no answer from the server");
  SyncAnswer answer{result->status, nlohmann::json::parse(result->body, nullptr, false), result->body};
  if (answer.body.is_discarded()) answer.body = nullptr;
  return answer;
}

}  // namespace

SyncDevice::SyncDevice(const TestServer& server_, const std::string& phone_, const std::string& device_,
                       bool register_first, const std::string& password_)
    : server(&server_), phone(phone_), device(device_), password(password_) {
  // Only the first device of an account registers; for a further one the phone is already taken
  // and the registration would be refused.
  if (register_first) {
    auto reply = server->account({{"action", "register"}, {"name", "Sync Owner"}, {"phone", phone},
                                  {"password", password}, {"device_id", device}});
    if (reply.at("ok") != true) throw std::runtime_error("registration refused: " + reply.dump());
  }
  log_in();
}

// Sends the password the object holds now, so a test can change that member and log in again. The
// old token stays until a new one has been granted.
void SyncDevice::log_in() {
  auto reply = server->account({{"action", "login"}, {"phone", phone}, {"password", password}, {"device_id", device}});
  if (reply.at("ok") != true) throw std::runtime_error("login refused: " + reply.dump());
  session = reply.at("session");
}

SyncAnswer SyncDevice::post(const nlohmann::json& request) const { return post_text(request.dump()); }

// Sends the text as it stands, so a test can also post a body that is not valid JSON.
SyncAnswer SyncDevice::post_text(const std::string& body) const {
  auto client = server->client();
  return answer_of(client.Post("/sync", {{"Authorization", "Bearer " + session}}, body, "application/json"));
}

nlohmann::json SyncDevice::ok(const nlohmann::json& request) const {
  auto answer = post(request);
  // The null check has to come before `value`, which throws its own type error on anything but an
  // object.
  if (answer.status != 200 || answer.body.is_null() || answer.body.value("ok", false) != true)
    throw std::runtime_error(request.value("action", "?") + " refused: " + std::to_string(answer.status) + " " + answer.raw);
  return answer.body;
}

SyncAnswer SyncDevice::put_chunk(const std::string& blob, int index, const std::string& bytes) const {
  auto client = server->client();
  return answer_of(client.Put("/sync/blob/" + blob + "/" + std::to_string(index), {{"Authorization", "Bearer " + session}},
                              bytes, "application/octet-stream"));
}

SyncAnswer SyncDevice::get_chunk(const std::string& blob, int index) const {
  auto client = server->client();
  return answer_of(client.Get("/sync/blob/" + blob + "/" + std::to_string(index), {{"Authorization", "Bearer " + session}}));
}

std::string base64(const std::string& bytes) {
  // Four characters for each started group of three bytes, and one more for the zero byte that
  // `EVP_EncodeBlock` adds but does not count: 4 bytes need 4 * 2 + 1 = 9 places and give n = 8.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n));
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned char b : digest) {
    // High half first, in lower case: the byte 0xAF becomes "af".
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  return text;
}

nlohmann::json envelope(int seq, const std::string& bytes, const std::string& stamp) {
  return {{"seq", seq}, {"stamp", stamp}, {"v", 1}, {"data", base64(bytes)}};
}

nlohmann::json push(const std::vector<nlohmann::json>& envelopes) {
  return {{"action", "push"}, {"envelopes", nlohmann::json(envelopes)}};
}

nlohmann::json pull(long since, const std::string& chain) {
  return {{"action", "pull"}, {"since", since}, {"chain", chain}};
}

}  // namespace tovra::testing
