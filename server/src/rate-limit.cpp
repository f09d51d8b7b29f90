#include "rate-limit.h"

namespace slatewise::server {

void RateLimiter::forget_old(std::deque<Clock::time_point>& times, Clock::time_point now) const {
  while (!times.empty() && now - times.front() >= window_) times.pop_front();
}

bool RateLimiter::blocked(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(key);
  if (it == failures_.end()) return false;
  forget_old(it->second, now);
  return it->second.size() >= max_;
}

void RateLimiter::record_failure(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto& times = failures_[key];
  forget_old(times, now);
  times.push_back(now);
  if (times.size() > max_) times.pop_front();  // only the newest max_ matter
  // Keys of long-gone clients are dropped now and then so the map cannot grow without end.
  if (++records_since_sweep_ >= 1024) {
    records_since_sweep_ = 0;
    for (auto entry = failures_.begin(); entry != failures_.end();) {
      forget_old(entry->second, now);
      entry = entry->second.empty() ? failures_.erase(entry) : std::next(entry);
    }
  }
}

}  // namespace slatewise::server
