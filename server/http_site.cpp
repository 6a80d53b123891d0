#include "http_site.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

#include "event_log.hpp"
#include "messages.hpp"

namespace tovra::server {
namespace {

constexpr const char* api_path = "/api.php";

// The installed page has no web origin of its own ("null") and the site's page may be anywhere,
// so any origin may call the endpoint; no cookies are involved, so "*" gives nothing away.
void allow_any_origin(httplib::Response& res) { res.set_header("Access-Control-Allow-Origin", "*"); }

bool is_json(const std::string& content_type) {
  std::string media = content_type.substr(0, content_type.find(';'));
  media.erase(std::remove_if(media.begin(), media.end(), [](unsigned char c) { return std::isspace(c); }), media.end());
  std::transform(media.begin(), media.end(), media.begin(), [](unsigned char c) { return std::tolower(c); });
  return media == "application/json";
}

void send_json(httplib::Response& res, const ApiReply& reply) {
  res.status = reply.status;
  allow_any_origin(res);
  res.set_header("Cache-Control", "no-store");
  res.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void answer_preflight(const httplib::Request&, httplib::Response& res) {
  res.status = 204;
  allow_any_origin(res);
  res.set_header("Access-Control-Allow-Methods", "POST, OPTIONS");
  res.set_header("Access-Control-Allow-Headers", "Content-Type");
  res.set_header("Access-Control-Max-Age", "600");
}

void serve_installer(const std::string& path, httplib::Response& res) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  if (error || !*file) {
    res.status = 404;
    return;
  }
  res.set_header("Content-Disposition", "attachment; filename=\"TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe\"");
  res.set_content_provider(size, "application/vnd.microsoft.portable-executable",
                           [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             char buffer[64 * 1024];
                             file->seekg(static_cast<std::streamoff>(offset));
                             file->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
                             if (file->gcount() <= 0) return false;
                             return sink.write(buffer, static_cast<std::size_t>(file->gcount()));
                           });
}

const char* reason(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 416: return "Range Not Satisfiable";
    default: return status < 500 ? "Client Error" : "Server Error";
  }
}

}  // namespace

void add_routes(httplib::Server& server, AccountApi& api, const SiteFiles& site, const std::string& installer) {
  server.set_payload_max_length(max_body_bytes);

  server.set_pre_routing_handler([&site](const httplib::Request& req, httplib::Response& res) {
    const SiteFile* file = req.method == "GET" || req.method == "HEAD" ? site.find(req.path) : nullptr;
    if (!file) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(file->body, file->content_type);
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Options(api_path, answer_preflight);
  server.Post(api_path, [&api](const httplib::Request& req, httplib::Response& res) {
    ApiReply reply = is_json(req.get_header_value("Content-Type"))
                         ? api.handle(req.body, req.remote_addr)
                         : bad_request(415, "body is not declared as JSON");
    log_event(req.remote_addr + " " + api_path + " " + std::to_string(reply.status) + " " + reply.outcome);
    send_json(res, reply);
  });
  server.Get(api_path, [](const httplib::Request&, httplib::Response& res) {
    res.status = 405;
    res.set_header("Allow", "POST, OPTIONS");
  });
  server.Get(installer_url, [installer](const httplib::Request&, httplib::Response& res) {
    serve_installer(installer, res);
  });

  // Fills the answers the library or a route left without a body: unknown paths, oversized bodies.
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    log_event(req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status));
    if (req.path == api_path) {
      send_json(res, bad_request(res.status, ""));
      return httplib::Server::HandlerResponse::Handled;
    }
    res.set_content(std::to_string(res.status) + " " + reason(res.status) + "\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }));
  server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
    log_event(req.remote_addr + " " + req.method + " " + req.path + " failed");
    res.status = 500;
  });
}

}  // namespace tovra::server
