// The account server: registration and login for the web application, plus the application's
// files and the Windows installer for local use.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "account_api.hpp"
#include "account_limits.hpp"
#include "account_store.hpp"
#include "client_address.hpp"
#include "event_log.hpp"
#include "http_server.hpp"
#include "http_site.hpp"
#include "options.hpp"
#include "password.hpp"
#include "phone.hpp"
#include "shipped_files.hpp"
#include "site_config.hpp"
#include "site_files.hpp"
#include "session_store.hpp"
#include "sql_database.hpp"
#include "sync_api.hpp"
#include "sync_store.hpp"

namespace {

using namespace tovra::server;

// What a browser on this machine types to reach a server listening on `host`.
std::string reachable_host(const std::string& host) {
  if (host == "0.0.0.0") return "127.0.0.1";
  if (host == "::") return "[::1]";
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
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

// Every connection is a file descriptor: allow as many as the system lets this process have.
void raise_open_files() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Accounts registered before numbers were read one way move to the normal form; two accounts of
// one number are told about, never merged: which of them is the owner's is not ours to decide.
void migrate_phones(AccountStore& store) {
  auto report = store.normalise_phones([](const std::string& stored) -> std::optional<std::string> {
    auto reading = normalise_phone(stored);
    if (reading.problem) return std::nullopt;
    return reading.phone;
  });
  if (report.moved > 0) std::cout << "stored phones moved to the form 01XXXXXXXXX: " << report.moved << "\n";
  for (const auto& line : report.duplicates) log_event("duplicate phone, left as it was: " + line);
  for (const auto& line : report.unreadable) log_event("stored phone names no mobile number, left as it was: " + line);
  if (!report.duplicates.empty())
    std::cout << "DUPLICATE ACCOUNTS: " << report.duplicates.size()
              << " stored phones name a number another account holds; they were left apart, see the log\n";
}

int run(const Options& options) {
  SiteFiles site = SiteFiles::load(options.webapp_dir, shipped_files());
  const SiteFile* shipped_config = site.find("/config.js");
  if (!shipped_config) return fail("no config.js in " + options.webapp_dir);
  for (const auto& copy : site.passed_over()) std::cout << "compressed copy not served: " << copy << "\n";
  if (!options.public_url.empty() && !is_site_address(options.public_url))
    return fail("--public-url must be http(s)://host[:port] without a path: " + options.public_url);
  if (!options.tls_cert.empty()) return fail("--tls-cert: serve HTTPS through a proxy in front (see the README)");

  raise_open_files();
  auto store = open_account_store(options.database);
  migrate_phones(*store);
  // Sessions and sync data live in the same database as the accounts, on connections of their own,
  // so that several requests' database work runs at once.
  SqlPool sync_database(options.database);
  SessionStore sessions(sync_database);
  SyncStore sync_store(sync_database, options.sync_quota);
  PasswordHasher hasher({options.argon2_ops, options.argon2_mem_kib * 1024}, store->hash_costs());
  LimitSettings settings;
  settings.failures_per_phone = options.failures_per_phone;
  settings.failures_per_address = options.failures_per_address;
  settings.failure_window = std::chrono::seconds(options.failure_window_seconds);
  settings.failures_per_phone_everywhere = options.failures_per_phone_everywhere;
  settings.registrations_per_address = options.registrations_per_address;
  settings.registrations_total = options.registrations_total;
  settings.registration_window = std::chrono::seconds(options.registration_window_seconds);
  AccountLimits limits(store->counters(), settings);
  int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  HttpLimits http_limits;
  http_limits.connections_per_address = static_cast<std::size_t>(options.connections_per_address);
  http_limits.connections = static_cast<std::size_t>(options.connections);
  http_limits.larger_bodies = {{"/sync", SyncCaps::json_body}, {"/sync/blob/", SyncCaps::chunk_body}};
  if (!options.proxy.empty()) http_limits.proxies = *AddressSet::parse(options.proxy);
  std::unique_ptr<Site> routes;  // made once the address is known; the server outlives it and the API
  HttpServer server(
      http_limits, [&routes](HttpRequest&& request, Respond respond) { routes->handle(std::move(request), std::move(respond)); },
      [&routes](int status, const std::string& path, const std::string& origin) {
        return routes->error(status, path, origin);
      },
      options.threads > 0 ? options.threads : processors);
  int port = 0;
  try {
    port = server.listen(options.listen_address, options.port);
  } catch (const std::exception& error) {
    return fail(error.what());
  }

  // A proxy the listening socket can never hear from would leave every client counted as one.
  if (!http_limits.proxies.empty()) {
    auto listening = parse_client_address(options.listen_address);
    if (listening && !http_limits.proxies.reachable_from(*listening))
      std::cout << "warning: --proxy " << options.proxy << " cannot reach --listen " << options.listen_address
                << ", so X-Real-IP will never be read\n";
  }
  std::string bound = "http://" + reachable_host(options.listen_address) + ":" + std::to_string(port);
  std::string site_address = options.public_url.empty() ? bound : options.public_url;
  auto config = config_for_site(*shipped_config->identity.body, site_address);
  if (!config) return fail(options.webapp_dir + "/config.js holds no single siteUrl literal to replace");
  site.replace("/config.js", *config);
  AccountApi api(*store, sessions, hasher, limits, processors);
  // At least two workers: one reads a request's members or writes its answer while another waits for the database.
  SyncApi sync(sync_store, options.sync_requests_per_minute, std::max(2, sync_database.size()));
  routes = std::make_unique<Site>(api, sync, site, options.installer, site_address);

  // Signals are taken by one waiting thread, which may call into the server safely.
  std::thread stopper([&] {
    sigset_t signals = stop_signals();
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
  });

  std::cout << "listening on " << bound << "\n"
            << "open " << site_address << "/ in a browser; accounts are kept in "
            << (options.database.find("://") == std::string::npos ? options.database : "PostgreSQL") << "\n";
  if (std::filesystem::is_regular_file(options.installer))
    std::cout << "the installer downloads from " << site_address << installer_url << "\n";
  else
    std::cout << "no installer at " << options.installer << " yet: " << installer_url << " answers 404 until it exists\n";
  std::cout.flush();

  server.run();
  kill(getpid(), SIGTERM);  // wakes the waiting thread if the server stopped on its own
  stopper.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread starts, so every thread inherits the mask and only sigwait sees them.
  sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // A file that may not grow (a size limit, a full quota) is a failed write to handle, not a reason to die.
  signal(SIGXFSZ, SIG_IGN);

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
