#pragma once
#include <string>
#include <utility>

namespace tovra {

// The outcome of one operation: success, or a failure with a reason.
// The reason is for tests and developers; the programs never show it to users.
class [[nodiscard]] Status {
 public:
  static Status success() { return Status(); }
  static Status failure(std::string reason) {
    Status status;
    status.failed_ = true;
    status.reason_ = std::move(reason);
    return status;
  }

  bool ok() const { return !failed_; }
  const std::string& reason() const { return reason_; }

 private:
  bool failed_ = false;
  std::string reason_;
};

}  // namespace tovra
