/*
 * Tests RateLimiter, built from a failure limit and a window, with time passed in explicitly. Each
 * key keeps its own failures, and blocked is true once the limit is reached within a sliding
 * window. Records that are exactly one window old no longer count.
 */
#include "rate-limit.h"

#include <gtest/gtest.h>

using namespace slatewise::server;
using namespace std::chrono_literals;

TEST(RateLimiter, BlocksAfterTheLimitWithinTheWindowOnly) {
  RateLimiter limiter(3, 60s);
  auto t0 = RateLimiter::Clock::time_point{} + 1000s;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(limiter.blocked("a", t0 + std::chrono::seconds(i)));
    limiter.record_failure("a", t0 + std::chrono::seconds(i));
  }
  EXPECT_TRUE(limiter.blocked("a", t0 + 3s));
  EXPECT_FALSE(limiter.blocked("b", t0 + 3s)) << "keys are counted apart";
  // The window slides: the first failure leaves it 60 s after it happened.
  EXPECT_TRUE(limiter.blocked("a", t0 + 59s));
  // At t0 + 60 s the failure from t0 is a full window old, so only two remain.
  EXPECT_FALSE(limiter.blocked("a", t0 + 60s));
  limiter.record_failure("a", t0 + 60s);
  EXPECT_TRUE(limiter.blocked("a", t0 + 60s));
  // The newest failure, at t0 + 60 s, expires at t0 + 120 s, so by 122 s none remain.
  EXPECT_FALSE(limiter.blocked("a", t0 + 122s));
}

TEST(RateLimiter, ManyKeysAreSweptWithoutLosingLiveOnes) {
  RateLimiter limiter(1, 10s);
  auto t0 = RateLimiter::Clock::time_point{} + 1000s;
  limiter.record_failure("live", t0 + 100s);
  // 5000 expired keys, then 2000 new ones, must be dropped without losing the live key recorded at
  // t0 + 100 s.
  for (int i = 0; i < 5000; ++i) limiter.record_failure("old" + std::to_string(i), t0 + std::chrono::milliseconds(i));
  for (int i = 0; i < 2000; ++i) limiter.record_failure("new" + std::to_string(i), t0 + 101s);
  EXPECT_TRUE(limiter.blocked("live", t0 + 101s));
  EXPECT_FALSE(limiter.blocked("old1", t0 + 101s));
}
