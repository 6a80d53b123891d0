#include "body_budget.hpp"

namespace tovra::server {

std::shared_ptr<void> BodyBudget::take(const std::string& network, std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    std::size_t& mine = held_by_network_[network];
    if (bytes > total_ - held_ || bytes > per_network_ - mine) {
      if (mine == 0) held_by_network_.erase(network);
      return nullptr;
    }
    mine += bytes;
    held_ += bytes;
  }
  // The hold outlives this object only if the server ends first; it never does (sessions end with it).
  return std::shared_ptr<void>(static_cast<void*>(this), [this, network, bytes](void*) { give_back(network, bytes); });
}

void BodyBudget::give_back(const std::string& network, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  held_ -= bytes;
  auto found = held_by_network_.find(network);
  if (found == held_by_network_.end()) return;
  found->second -= bytes;
  if (found->second == 0) held_by_network_.erase(found);
}

}  // namespace tovra::server
