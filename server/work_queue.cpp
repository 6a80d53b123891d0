/*
 * Runs submitted jobs on a fixed set of threads, which sleep until a job arrives or the queue
 * stops. Submitters and workers share two bounded queues and a stop flag under one mutex.
 */
#include "work_queue.hpp"

namespace tovra::server {

WorkQueue::WorkQueue(int threads, std::size_t capacity) : capacity_(capacity) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkQueue::~WorkQueue() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
    urgent_jobs_.clear();
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

bool WorkQueue::submit(std::function<void()> job, bool urgent) {
  {
    std::lock_guard lock(mutex_);
    auto& queue = urgent ? urgent_jobs_ : jobs_;
    // The limit holds for each queue separately: with capacity 2, two waiting ordinary jobs still
    // leave room for two urgent ones.
    if (stopping_ || queue.size() >= capacity_) return false;
    queue.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkQueue::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty() || !urgent_jobs_.empty(); });
      if (stopping_) return;
      auto& queue = urgent_jobs_.empty() ? jobs_ : urgent_jobs_;
      job = std::move(queue.front());
      queue.pop_front();
    }
    // Runs unlocked, so other threads can submit and take jobs meanwhile.
    job();
  }
}

}  // namespace tovra::server
