/*
 * Runs the real server as a child process and talks to it over HTTP. The child's output goes to a
 * file, and the constructor polls that file for the address line, which gives the URL that every
 * client connects to. `pid_` is positive only while there is a child still to be waited for; the
 * constructor, `stop()` and the destructor all keep to that. `TestServer` builds the option list,
 * and its `account` goes through `post`, which goes through `client`.
 */
#include "server_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tovra::testing {
namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first element of `all` is the program that gets executed. With a wrapper the server's path
// is just one more argument to it, and since `posix_spawn` does not search PATH, a wrapper has to
// name its program by path.
pid_t spawn(const std::vector<std::string>& args, const std::string& output_file,
            const std::vector<std::string>& wrapper = {}) {
  std::vector<std::string> all = wrapper;
  all.push_back(server_exe);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, so `all` must not change between here and the
  // spawn.
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Must follow the open above: descriptor 2 becomes a copy of the descriptor 1 just opened, so
  // both streams land in one file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int error = posix_spawn(&pid, all.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + server_exe);
  return pid;
}

// A death by signal is given as 128 plus the signal number, as shells do: SIGKILL (9) reads as 137
// and cannot pass for a normal exit with 0.
int exit_status(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status); }

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& folder,
                             const std::vector<std::string>& wrapper)
    : output_file_(folder + "/server-output-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {
  pid_ = spawn(args, output_file_, wrapper);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string text = read_all(output_file_);
    const std::string said = "listening on ";
    auto at = text.find(said);
    // Waiting for the line's end keeps a half-written address from being taken. If the phrase is
    // absent, `end` is npos too and polling goes on.
    auto end = at == std::string::npos ? at : text.find('\n', at);
    if (end != std::string::npos) {
      url_ = text.substr(at + said.size(), end - at - said.size());
      return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has just been reaped, so its pid may be given to another process and must not be
      // signalled any more.
      pid_ = -1;
      throw std::runtime_error("server ended at start: " + read_all(output_file_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A constructor that throws gets no destructor call, so the child has to be ended here.
  stop();
  throw std::runtime_error("server did not start: " + read_all(output_file_));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop();
}

std::string ServerProcess::output() const { return read_all(output_file_); }

long ServerProcess::resident_kib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  throw std::runtime_error("no memory figure for the server");
}

int ServerProcess::stop() {
  // A second call gives -1 and sends nothing. This also keeps -1 from reaching `kill`, where it
  // would mean every process the caller may signal.
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return exit_status(status);
}

Finished ServerProcess::run_to_end(const std::vector<std::string>& args, const std::string& folder) {
  std::string output_file = folder + "/server-run-output";
  pid_t pid = spawn(args, output_file);
  int status = 0;
  waitpid(pid, &status, 0);
  return {exit_status(status), read_all(output_file)};
}

// Relies on `folder` being declared before `database`. Destruction runs the other way round, so
// `process` ends the server before the folder goes.
TestServer::TestServer(const std::vector<std::string>& extra) : database(folder / "var/accounts.sqlite3") {
  process = std::make_unique<ServerProcess>(arguments(extra), folder.path());
}

std::vector<std::string> TestServer::arguments(const std::vector<std::string>& extra) const {
  // Port 0 lets the system choose a free port, which the server then reports in its output.
  // `extra` goes last so that a repeated option can override the one given here.
  std::vector<std::string> args{"--listen",     "127.0.0.1",  "--port",           "0",
                                "--database",   database,     "--webapp",         webapp_dir,
                                "--installer",  folder / "Setup.exe", "--argon2-ops", "1",
                                "--argon2-mem-kib", "8"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

void TestServer::restart(const std::vector<std::string>& extra) {
  // The old server has to be gone before the new one opens the same database; the assignment alone
  // would start the new one first.
  process.reset();
  process = std::make_unique<ServerProcess>(arguments(extra), folder.path());
}

httplib::Client TestServer::client(const std::string& source) const {
  httplib::Client client(process->url());
  client.set_interface(source.c_str());
  client.set_connection_timeout(5);
  client.set_read_timeout(20);
  return client;
}

httplib::Result TestServer::post(const std::string& body, const std::string& source) const {
  return client(source).Post("/api.php", body, "application/json");
}

nlohmann::json TestServer::account(const nlohmann::json& request, const std::string& source) const {
  auto result = post(request.dump(), source);
  if (!result) throw std::runtime_error("no answer from the server");
  if (result->status != 200) throw std::runtime_error("status " + std::to_string(result->status) + ": " + result->body);
  return nlohmann::json::parse(result->body);
}

nlohmann::json registration(const std::string& phone, const std::string& password, const std::string& name) {
  return {{"action", "register"}, {"name", name}, {"phone", phone}, {"password", password}, {"device_id", "DEV-TEST0001"}};
}

nlohmann::json login(const std::string& phone, const std::string& password) {
  return {{"action", "login"}, {"phone", phone}, {"password", password}, {"device_id", "DEV-TEST0001"}};
}

}  // namespace tovra::testing
