// The timers a page's wait asks for: aimed early by the lateness seen, so
// that they fire before the deadline, and none where the wait is too short.
#include "frame/hosts/page/timer_lateness.h"

#include <gtest/gtest.h>

namespace {

using frame::TimerLateness;
constexpr uint64_t kMs = 1'000'000;

// A lateness the timers have shown, after enough of them to settle on it.
TimerLateness Settled(uint64_t lateNs) {
  TimerLateness lateness;
  for (int i = 0; i < 200; ++i) lateness.Fired(lateNs);
  return lateness;
}

TEST(TimerLateness, AimsEarlyByTheLatenessSeenAndNotAtAllForAShortWait) {
  const TimerLateness lateness = Settled(200'000);
  ASSERT_NEAR(static_cast<double>(lateness.ExpectedNs()), 200'000, 1'000);
  const uint64_t early = lateness.ExpectedNs();
  const uint64_t now = 5'000 * kMs;
  struct Case {
    uint64_t deadline;
    bool timer;
  };
  const Case cases[] = {
      {now + 20 * kMs, true},
      {now + kMs + early, true},       // just a timer's grain once aimed early
      {now + kMs + early - 1, false},  // less: turns
      {now + 63'600, false},           // a retrace pulse
      {now, false},
      {now - 1, false},  // already past
  };
  for (const Case& c : cases) {
    const auto aim = lateness.TimerAim(now, c.deadline);
    ASSERT_EQ(aim.has_value(), c.timer) << c.deadline - now;
    if (aim) {
      EXPECT_EQ(*aim, c.deadline - early);
    }
  }
}

TEST(TimerLateness, FollowsTheTimersAndShrugsOffAStall) {
  TimerLateness lateness;
  EXPECT_EQ(lateness.ExpectedNs(), TimerLateness::kFirstGuessNs);
  // Timers on time bring the guess down to nothing.
  lateness = Settled(0);
  EXPECT_LT(lateness.ExpectedNs(), 10u);
  // One stall of a second moves it by a share of the most it may count.
  lateness.Fired(1'000 * kMs);
  EXPECT_LE(lateness.ExpectedNs(), TimerLateness::kMaxEarlyNs / 4);
  // A browser that is always late is never met by more than kMaxEarlyNs.
  lateness = Settled(30 * kMs);
  EXPECT_LE(lateness.ExpectedNs(), TimerLateness::kMaxEarlyNs);
  EXPECT_GT(lateness.ExpectedNs(), TimerLateness::kMaxEarlyNs * 9 / 10);
  const auto aim = lateness.TimerAim(0, 20 * kMs);
  ASSERT_TRUE(aim.has_value());
  EXPECT_GE(*aim, 20 * kMs - TimerLateness::kMaxEarlyNs);
}

}  // namespace
