#pragma once
// Bytes of large request bodies held in memory at once, per client network and in total. A body
// is read only once its bytes are reserved, before anyone knows who sent it, so unauthenticated
// large bodies can hold at most this much memory however many connections send them.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tovra::server {

class BodyBudget {
 public:
  BodyBudget(std::size_t per_network, std::size_t total) : per_network_(per_network), total_(total) {}

  // A hold on `bytes` for `network`, given back when the last copy of it goes; null when either
  // budget has no room left.
  std::shared_ptr<void> take(const std::string& network, std::size_t bytes);

 private:
  void give_back(const std::string& network, std::size_t bytes);

  std::size_t per_network_;
  std::size_t total_;
  std::mutex mutex_;
  std::size_t held_ = 0;
  std::unordered_map<std::string, std::size_t> held_by_network_;
};

}  // namespace tovra::server
