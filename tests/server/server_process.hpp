#pragma once
// The real server executable, started on a free loopback port with a database of its own.
#include <httplib.h>
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../native/temp_folder.hpp"

namespace tovra::testing {

inline const std::string server_exe = TOVRA_SERVER_EXE;
inline const std::string webapp_dir = TOVRA_WEBAPP_DIR;

struct Finished {
  int exit_status;
  std::string output;  // standard output and standard error together
};

class ServerProcess {
 public:
  // Starts the server with `args` and waits until it says where it listens. Output goes to files in `folder`.
  // A `wrapper` command, when given, runs the server as its last arguments.
  ServerProcess(const std::vector<std::string>& args, const std::string& folder,
                const std::vector<std::string>& wrapper = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  const std::string& url() const { return url_; }
  pid_t pid() const { return pid_; }
  // Kilobytes of memory the process holds now (its resident set).
  long resident_kib() const;
  std::string output() const;
  // Asks it to stop as an operator would (SIGTERM) and gives its exit status.
  int stop();

  // Runs the server with `args` to its end; for starts that must fail.
  static Finished run_to_end(const std::vector<std::string>& args, const std::string& folder);

 private:
  pid_t pid_ = -1;
  std::string output_file_;
  std::string url_;
};

// A server with a fresh database and a test-sized Argon2id cost; `extra` adds or overrides options.
class TestServer {
 public:
  explicit TestServer(const std::vector<std::string>& extra = {});

  std::vector<std::string> arguments(const std::vector<std::string>& extra = {}) const;
  void restart(const std::vector<std::string>& extra = {});

  // A client whose connections come from the loopback address `source`.
  httplib::Client client(const std::string& source = "127.0.0.1") const;
  // POSTs `body` to the account endpoint as the page does.
  httplib::Result post(const std::string& body, const std::string& source = "127.0.0.1") const;
  // POSTs an account request and expects a JSON answer with status 200.
  nlohmann::json account(const nlohmann::json& request, const std::string& source = "127.0.0.1") const;

  TempFolder folder;
  std::string database;
  std::unique_ptr<ServerProcess> process;
};

nlohmann::json registration(const std::string& phone, const std::string& password, const std::string& name = "Rahim");
nlohmann::json login(const std::string& phone, const std::string& password);

}  // namespace tovra::testing
