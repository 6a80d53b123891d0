/*
 * Runs a private PostgreSQL server for as long as one object lives. The constructor finds the
 * installed programs, lets initdb finish filling the data folder, then starts the server and polls
 * it until it accepts connections, so a constructed cluster can be used at once. Both programs
 * append to one log in the temporary folder, and a failure of either is thrown with that log as
 * its text. The destructor stops the server and waits for it.
 */
#include "postgres_cluster.hpp"

#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace tovra::testing {
namespace {

std::string postgres_bin() {
  std::string newest;
  std::error_code error;
  // With the error code a missing directory gives an empty range instead of an exception, so the
  // message below is the one thrown.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error))
    if (std::filesystem::exists(entry.path() / "bin/initdb") && entry.path().string() > newest) newest = entry.path();
  if (newest.empty()) throw std::runtime_error("no PostgreSQL under /usr/lib/postgresql: run scripts/install-deps.sh");
  return newest + "/bin/";
}

// Binding to port 0 lets the kernel pick an unused port, which getsockname then reads back; the
// socket is closed so that the server can bind that port itself.
int free_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

// Starts `args`, as the "postgres" user when this process is root.
pid_t start(std::vector<std::string> args, const std::string& log) {
  // setpriv replaces itself with the program it is given, so the pid returned is still that of
  // initdb or postgres, and signals and waits reach it directly.
  if (geteuid() == 0)
    args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=postgres", "--regid=postgres", "--init-groups", "--"});
  // These pointers lead into the strings of `args`, which must not change from here until the
  // spawn.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + args.front());
  return pid;
}

}  // namespace

PostgresCluster::PostgresCluster() {
  std::string bin = postgres_bin();
  std::string data = folder_ / "data", log = folder_ / "postgres.log";
  if (geteuid() == 0) {
    passwd* user = getpwnam("postgres");
    if (!user) throw std::runtime_error("no postgres user: run scripts/install-deps.sh");
    // initdb, running as postgres, has to create the data folder inside this one.
    if (chown(folder_.path().c_str(), user->pw_uid, user->pw_gid) != 0) throw std::runtime_error("cannot hand the folder over");
  }
  int status = 0;
  waitpid(start({bin + "initdb", "-D", data, "-U", "tovra", "--auth=trust", "-E", "UTF8", "--no-sync"}, log), &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("initdb failed: " + folder_.read("postgres.log"));
  int port = free_port();
  pid_ = start({bin + "postgres", "-D", data, "-p", std::to_string(port), "-k", folder_.path(), "-c",
                "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "max_connections=50"},
               log);
  url_ = "postgresql://tovra@127.0.0.1:" + std::to_string(port) + "/postgres";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (PQping(url_.c_str()) != PQPING_OK) {
    // waitpid returns the pid when the server has already exited, which ends the wait at once
    // rather than after 30 seconds.
    if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, &status, WNOHANG) == pid_) {
      // The destructor does not run when a constructor throws, so a server that is still starting
      // has to be ended here.
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      throw std::runtime_error("PostgreSQL did not start: " + folder_.read("postgres.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

PostgresCluster::~PostgresCluster() {
  if (pid_ <= 0) return;
  kill(pid_, SIGINT);  // fast shutdown: ends sessions and stops at once
  int status = 0;
  // The folder is a member and is destroyed after this body, so waiting here keeps the data in
  // place until the server has ended.
  waitpid(pid_, &status, 0);
}

}  // namespace tovra::testing
