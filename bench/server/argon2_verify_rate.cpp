// Checks one stored Argon2id hash against its password on every core for a while and prints the
// checks per second: the most logins per second any server could answer with that hash.
// usage: argon2_verify_rate HASH PASSWORD SECONDS
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4 || sodium_init() < 0) {
    std::fprintf(stderr, "usage: argon2_verify_rate HASH PASSWORD SECONDS\n");
    return 2;
  }
  const std::string hash = argv[1], password = argv[2];
  const auto length = std::chrono::duration<double>(std::atof(argv[3]));
  if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) != 0) {
    std::fprintf(stderr, "the password does not match the hash\n");
    return 1;
  }
  std::atomic<long> checks = 0;
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
    workers.emplace_back([&] {
      while (std::chrono::steady_clock::now() - start < length) {
        if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0) ++checks;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.2f\n", checks / seconds);
}
