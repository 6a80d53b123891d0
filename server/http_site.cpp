/*
 * Picks an answer by request path: `handle` gives sync paths to `sync`, account calls to `api_`,
 * and the installer and static files to their own builders, while `error` answers requests refused
 * before that. Both endpoints check method and origin, and the JSON ones the content type, before
 * a body is handed on. Their results arrive in callbacks that hold copies of the request's details
 * but a bare `this`, so the site must outlive pending work. The reply builders leave out the
 * protective headers; `protect` adds them as the last step before a reply goes out.
 */
#include "http_site.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "event_log.hpp"
#include "messages.hpp"

namespace tovra::server {
namespace {

constexpr const char* api_path = "/api.php";

// Outcomes a flood repeats; everything else an account request ends in is always logged.
bool routine(const ApiReply& reply) {
  // Only a 500 and a wrong phone or password go to `log_event`. The text is compared exactly, so
  // rewording that outcome where it is made would silently move failed logins to `log_routine`.
  return reply.status != 500 && reply.outcome != "login refused: wrong phone or password";
}

std::string lower(std::string text) {
  // The lambda takes unsigned char because `std::tolower` is undefined for negative values, which
  // bytes above 127 become where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool is_json(const std::string& content_type) {
  // Cuts parameters, then whitespace, then case: "Application/JSON; charset=utf-8" becomes
  // "application/json". Without a ';' `find` gives npos and `substr` keeps the whole text; a
  // missing header is empty and so not JSON.
  std::string media = content_type.substr(0, content_type.find(';'));
  media.erase(std::remove_if(media.begin(), media.end(), [](unsigned char c) { return std::isspace(c); }), media.end());
  return lower(media) == "application/json";
}

// Answers a browser's CORS preflight; the defaults suit the account endpoint, and sync passes its
// own lists. A refused origin still gets 204, but without the allow-origin header, and that
// absence is what makes the browser hold back the real request.
HttpReply preflight(const std::string& allowed, const char* methods = "POST, OPTIONS",
                    const char* headers = "Content-Type") {
  HttpReply reply;
  reply.status = 204;
  if (!allowed.empty()) reply.headers.emplace_back("Access-Control-Allow-Origin", allowed);
  reply.vary("Origin");
  reply.headers.emplace_back("Access-Control-Allow-Methods", methods);
  reply.headers.emplace_back("Access-Control-Allow-Headers", headers);
  // Browsers may reuse this answer for 600 seconds, so a change to the methods or headers above
  // can take ten minutes to reach an open page.
  reply.headers.emplace_back("Access-Control-Max-Age", "600");
  return reply;
}

const char* reason(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    // Statuses not listed get a generic phrase: 429 reads "Client Error", 503 "Server Error".
    default: return status < 500 ? "Client Error" : "Server Error";
  }
}

HttpReply plain(int status) {
  HttpReply reply;
  reply.status = status;
  reply.set_body(std::to_string(status) + " " + reason(status) + "\n", "text/plain; charset=utf-8");
  return reply;
}

// Does an If-None-Match header name this entity tag (or any, "*")?
bool matches(const std::string& if_none_match, const std::string& etag) {
  if (if_none_match.empty()) return false;
  if (if_none_match.find('*') != std::string::npos) return true;
  std::istringstream tags(if_none_match);
  for (std::string tag; std::getline(tags, tag, ',');) {
    // For `W/"a", "b"` the pieces become `"a"` and `"b"`: blanks go first so that W/ is at the
    // front, and it is dropped because If-None-Match compares weakly. In an all-blank piece the
    // first erase empties the string, and npos + 1 then wraps to 0, which is a valid position.
    tag.erase(0, tag.find_first_not_of(" \t"));
    tag.erase(tag.find_last_not_of(" \t") + 1);
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
    if (tag == etag) return true;
  }
  return false;
}

}  // namespace

// The address is used verbatim twice: as the origin that `allowed_origin` compares with, and
// inside the policy text, where a semicolon in it would end the connect-src directive early.
Site::Site(AccountApi& api, SyncApi& sync, const SiteFiles& files, std::string installer,
           const std::string& site_address)
    : api_(api), sync_(sync), files_(files), installer_(std::move(installer)), site_origin_(site_address) {
  // What the page itself needs and nothing more: its own scripts, styles (it sets a few style
  // attributes), pictures held as data: and blob: URLs, its service worker and the account endpoint
  // at the configured site address, which a proxy may put at another origin than the one serving.
  content_policy_ =
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
      "connect-src 'self' " + site_address + "; worker-src 'self'; manifest-src 'self'; object-src 'none'; "
      "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
}

void Site::protect(HttpReply& reply) const {
  // Appends without looking for headers already there, so it must run once per reply; a second
  // call would send each of them twice.
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.headers.emplace_back("Content-Security-Policy", content_policy_);
  reply.headers.emplace_back("X-Frame-Options", "DENY");
  reply.headers.emplace_back("Referrer-Policy", "no-referrer");
}

std::string Site::allowed_origin(const std::string& origin) const {
  // The site's own page, and the installed page opened from its files, which has no origin ("null").
  return origin == site_origin_ || origin == "null" ? origin : "";
}

HttpReply Site::json_reply(const ApiReply& api, const std::string& origin) const {
  HttpReply reply;
  reply.status = api.status;
  std::string allowed = allowed_origin(origin);
  if (!allowed.empty()) reply.headers.emplace_back("Access-Control-Allow-Origin", allowed);
  // Set for refused origins too, since the absence of the allow-origin header depends on Origin
  // just as much as its value does.
  reply.vary("Origin");
  reply.headers.emplace_back("Cache-Control", "no-store");
  // With `replace`, bytes that are not valid UTF-8 become U+FFFD; the default handler would throw
  // here instead.
  reply.set_body(api.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
  return reply;
}

HttpReply Site::error(int status, const std::string& path, const std::string& origin) const {
  if (is_sync_path(path)) {
    const char* code = status == 413 ? "too_large" : status == 503 ? "busy" : "bad_request";
    HttpReply reply = sync_reply(sync_refusal(code), origin);
    // Overrides the status that came with the refusal, because several share one code: 400 and 431
    // both say "bad_request".
    reply.status = status;
    protect(reply);
    return reply;
  }
  HttpReply reply = path == api_path ? json_reply(bad_request(status, ""), origin) : plain(status);
  protect(reply);
  return reply;
}

HttpReply Site::static_file(const HttpRequest& request) const {
  const SiteFile* file = files_.find(request.path);
  if (!file) return plain(404);
  // Ranges are never read (a file always goes whole), so a compressed answer needs no rule of its own.
  auto [coding, variant] = file->chosen(request.header_list("Accept-Encoding"));
  HttpReply reply;
  // ETag, Cache-Control and Vary are added before the 304 check, so a 304 carries the same ones as
  // the full answer.
  reply.headers.emplace_back("ETag", variant->etag);
  // The site address and the service worker must never be taken stale from a cache: both are
  // checked at every load (a quick 304 while unchanged); other files are checked by their tag.
  reply.headers.emplace_back("Cache-Control", "no-cache");
  // A cache keeps each coding apart, under its own tag.
  if (!file->compressed.empty()) reply.vary("Accept-Encoding");
  if (matches(request.header("If-None-Match"), variant->etag)) {
    reply.status = 304;
    return reply;
  }
  reply.body = variant->body;
  reply.headers.emplace_back("Content-Type", file->content_type);
  if (coding != ContentCoding::identity) reply.headers.emplace_back("Content-Encoding", coding_token(coding));
  return reply;
}

HttpReply Site::installer() const {
  auto bytes = installer_.current();
  if (!bytes) return plain(404);
  HttpReply reply;
  reply.body = std::move(bytes);
  reply.headers.emplace_back("Content-Type", "application/vnd.microsoft.portable-executable");
  reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe\"");
  return reply;
}

HttpReply Site::sync_reply(const SyncReply& sync, const std::string& origin) const {
  HttpReply reply;
  reply.status = sync.status;
  std::string allowed = allowed_origin(origin);
  if (!allowed.empty()) reply.headers.emplace_back("Access-Control-Allow-Origin", allowed);
  reply.vary("Origin");
  reply.headers.emplace_back("Cache-Control", "no-store");
  // When `bytes` is set it is the whole answer and `body` is ignored.
  if (sync.bytes)
    reply.set_body(*sync.bytes, "application/octet-stream");
  else
    reply.set_body(sync.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
  return reply;
}

void Site::sync(HttpRequest&& request, Respond respond) const {
  std::string origin = request.header("Origin");
  bool json_path = request.path == "/sync";
  // Captures by reference, so it may only be called before this function returns, never from the
  // callback given to `sync_`. Its log line says /sync whichever sync path was asked for.
  auto refuse = [&](int status, const char* code, const std::string& outcome) {
    log_routine(outcome, request.peer_address + " " + request.method + " /sync " + std::to_string(status) + " " + outcome);
    HttpReply reply = sync_reply(sync_refusal(code, nlohmann::json::object(), outcome), origin);
    reply.status = status;
    if (status == 405) reply.headers.emplace_back("Allow", json_path ? "POST, OPTIONS" : "GET, PUT, OPTIONS");
    protect(reply);
    respond(std::move(reply));
  };
  if (request.method == "OPTIONS") {
    HttpReply reply = preflight(allowed_origin(origin), "GET, PUT, POST, OPTIONS", "Authorization, Content-Type");
    protect(reply);
    return respond(std::move(reply));
  }
  // The preflight above lists the methods of all sync paths together; this is where they are told
  // apart. PUT to /sync passes the preflight but gets 405 here.
  bool allowed_method = json_path ? request.method == "POST" : request.method == "GET" || request.method == "PUT";
  if (!allowed_method) return refuse(405, "bad_request", "sync refused: method");
  // A page elsewhere may not use its visitors' sessions here.
  if (!origin.empty() && allowed_origin(origin).empty()) return refuse(403, "bad_request", "sync refused: another web origin");
  if (json_path && !is_json(request.header("Content-Type")))
    return refuse(415, "bad_request", "sync refused: body is not declared as JSON");
  // Only the body is moved out; the other fields are copied because the method and address are
  // read again for the log line below.
  SyncHttpRequest sync{request.method, request.path, request.header("Authorization"), std::move(request.body),
                       request.peer_address};
  std::string address = request.peer_address, line_start = address + " " + request.method + " /sync";
  // The answer may come after this function has returned, so `respond`, the origin and the log
  // prefix are captured by value.
  sync_.handle(std::move(sync), [this, respond, line_start, origin](SyncReply reply) {
    std::string line = line_start + " " + std::to_string(reply.status) + " " + reply.outcome;
    if (reply.status == 500)
      log_event(line);
    else
      log_routine(reply.outcome, line);
    HttpReply http = sync_reply(reply, origin);
    protect(http);
    respond(std::move(http));
  });
}

void Site::handle(HttpRequest&& request, Respond respond) const {
  if (is_sync_path(request.path)) return sync(std::move(request), std::move(respond));
  // Holds `respond` by reference and so serves only answers given before `handle` returns; the
  // account callback copies `respond` and calls `protect` itself.
  auto answer = [this, &respond](HttpReply reply) {
    protect(reply);
    respond(std::move(reply));
  };
  bool reading = request.method == "GET" || request.method == "HEAD";
  // Tested before the file routes, so a GET of this path gets a 405 in JSON, not a file lookup.
  if (request.path == api_path) {
    std::string origin = request.header("Origin");
    if (request.method == "OPTIONS") return answer(preflight(allowed_origin(origin)));
    if (request.method != "POST") {
      HttpReply reply = json_reply(bad_request(405, "method"), origin);
      reply.headers.emplace_back("Allow", "POST, OPTIONS");
      return answer(std::move(reply));
    }
    // A page elsewhere may not make its visitors' browsers log in or register here.
    if (!origin.empty() && allowed_origin(origin).empty()) {
      ApiReply refused = bad_request(403, "from another web origin");
      log_routine(refused.outcome, request.peer_address + " " + api_path + " 403 " + refused.outcome);
      return answer(json_reply(refused, origin));
    }
    if (!is_json(request.header("Content-Type"))) {
      ApiReply refused = bad_request(415, "body is not declared as JSON");
      log_routine(refused.outcome, request.peer_address + " " + api_path + " 415 " + refused.outcome);
      return answer(json_reply(refused, origin));
    }
    std::string address = request.peer_address;
    return api_.handle(request.body, address, [this, respond, address, origin](ApiReply reply) {
      std::string line = address + " " + api_path + " " + std::to_string(reply.status) + " " + reply.outcome;
      if (routine(reply))
        log_routine(reply.outcome, line);
      else
        log_event(line);
      // The origin is checked again here to build the headers: a request without one is let
      // through above, and its reply simply names no allowed origin.
      HttpReply http = json_reply(reply, origin);
      protect(http);
      respond(std::move(http));
    });
  }
  if (reading && request.path == installer_url) return answer(installer());
  if (reading) {
    HttpReply reply = static_file(request);
    if (reply.status == 404) log_routine("404", request.peer_address + " " + request.method + " " + request.path + " 404");
    return answer(std::move(reply));
  }
  // Neither GET nor HEAD reaches this point: a path that names a file gets 405 with the methods it
  // does take, any other 404.
  int status = files_.find(request.path) ? 405 : 404;
  log_routine(std::to_string(status), request.peer_address + " " + request.method + " " + request.path + " " +
                                         std::to_string(status));
  HttpReply reply = plain(status);
  if (status == 405) reply.headers.emplace_back("Allow", "GET, HEAD");
  answer(std::move(reply));
}

}  // namespace tovra::server
