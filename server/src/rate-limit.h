// Sliding-window limit on failed attempts, per key (an account or a client address).
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace slatewise::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(std::size_t max_failures, Clock::duration window) : max_(max_failures), window_(window) {}

  // True while the key has had max_failures failures within the last window.
  bool blocked(const std::string& key, Clock::time_point now = Clock::now());
  void record_failure(const std::string& key, Clock::time_point now = Clock::now());

 private:
  void forget_old(std::deque<Clock::time_point>& times, Clock::time_point now) const;

  std::size_t max_;
  Clock::duration window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> failures_;
  std::size_t records_since_sweep_ = 0;
};

}  // namespace slatewise::server
