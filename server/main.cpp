// The account server: registration and login for the web application, plus the application's
// files and the Windows installer for local use.
#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "account_api.hpp"
#include "account_store.hpp"
#include "http_site.hpp"
#include "login_limiter.hpp"
#include "options.hpp"
#include "password.hpp"
#include "site_config.hpp"
#include "site_files.hpp"

namespace {

using namespace tovra::server;

// What a browser on this machine types to reach a server listening on `host`.
std::string reachable_host(const std::string& host) {
  if (host == "0.0.0.0") return "127.0.0.1";
  if (host == "::") return "[::1]";
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
}

std::unique_ptr<httplib::Server> make_server(const Options& options) {
  if (options.tls_cert.empty()) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(options.tls_cert.c_str(), options.tls_key.c_str());
}

sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

int fail(const std::string& message) {
  std::cerr << "tovra-account-server: " << message << "\n";
  return 1;
}

int run(const Options& options) {
  SiteFiles site = SiteFiles::load(options.webapp_dir);
  const SiteFile* shipped_config = site.find("/config.js");
  if (!shipped_config) return fail("no config.js in " + options.webapp_dir);
  if (!options.public_url.empty() && !is_site_address(options.public_url))
    return fail("--public-url must be http(s)://host[:port] without a path: " + options.public_url);

  AccountStore store(options.database);
  PasswordHasher hasher({options.argon2_ops, options.argon2_mem_kib * 1024},
                        std::max(1u, std::thread::hardware_concurrency()));
  LoginLimiter limiter(options.failures_per_phone, options.failures_per_address,
                       std::chrono::seconds(options.failure_window_seconds));
  AccountApi api(store, hasher, limiter);

  auto server = make_server(options);
  if (!server->is_valid()) return fail("cannot load the TLS certificate or key");
  int threads = options.threads;
  server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server->set_keep_alive_max_count(1000);
  // Each open connection holds a worker thread; idle ones give theirs back soon, and a stop
  // never waits long for them.
  server->set_keep_alive_timeout(2);
  server->set_tcp_nodelay(true);  // small answers go out at once instead of waiting for an ACK
  // Quick restarts, but never two servers sharing one port (the library's default allows that).
  server->set_socket_options([](socket_t socket) {
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });

  int port = options.port == 0 ? server->bind_to_any_port(options.listen_address)
                               : (server->bind_to_port(options.listen_address, options.port) ? options.port : -1);
  if (port < 0) return fail("cannot listen on " + options.listen_address + ":" + std::to_string(options.port));

  std::string scheme = options.tls_cert.empty() ? "http" : "https";
  std::string bound = scheme + "://" + reachable_host(options.listen_address) + ":" + std::to_string(port);
  std::string site_address = options.public_url.empty() ? bound : options.public_url;
  auto config = config_for_site(shipped_config->body, site_address);
  if (!config) return fail(options.webapp_dir + "/config.js holds no single siteUrl literal to replace");
  site.replace("/config.js", *config);
  add_routes(*server, api, site, options.installer);

  // Signals are taken by one waiting thread, which may call into the server safely.
  std::thread stopper([&] {
    sigset_t signals = stop_signals();
    int signal = 0;
    sigwait(&signals, &signal);
    server->stop();
  });

  std::cout << "listening on " << bound << "\n"
            << "open " << site_address << "/ in a browser; accounts are kept in " << options.database << "\n";
  if (std::filesystem::is_regular_file(options.installer))
    std::cout << "the installer downloads from " << site_address << installer_url << "\n";
  else
    std::cout << "no installer at " << options.installer << " yet: " << installer_url << " answers 404 until it exists\n";
  std::cout.flush();

  bool listened = server->listen_after_bind();
  kill(getpid(), SIGTERM);  // wakes the waiting thread if the server stopped on its own
  stopper.join();
  return listened ? 0 : fail("the server stopped unexpectedly");
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread starts, so every thread inherits the mask and only sigwait sees them.
  sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  auto parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    (parsed.failed ? std::cerr : std::cout) << parsed.message;
    return parsed.failed ? 2 : 0;
  }
  try {
    return run(*parsed.options);
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}
