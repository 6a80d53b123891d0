#pragma once
// A fixed set of threads taking jobs from a bounded queue. A full queue refuses the job at once,
// so a flood waits nowhere: it is told to come back. Urgent jobs have places of their own and are
// taken first, so a full queue of others neither refuses nor delays them.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tovra::server {

class WorkQueue {
 public:
  WorkQueue(int threads, std::size_t capacity);
  // Finishes the jobs running now; jobs still waiting are dropped unrun.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // False when the queue (or its urgent part) is full or stopping; the job is then dropped unrun.
  bool submit(std::function<void()> job, bool urgent = false);

 private:
  void work();

  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::deque<std::function<void()>> urgent_jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tovra::server
