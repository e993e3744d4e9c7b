// How the page asks the browser to wake a waiting program. A browser's
// timers come in whole milliseconds and fire somewhat late, so a timer alone
// either wakes short of the deadline or past it. A wait aims a timer early by
// the lateness the timers have shown, so that it fires before the deadline,
// and spends what is left in turns: each gives the browser its turn and comes
// back at once. Plain C++, so the native tests check it too.
#pragma once

#include <cstdint>
#include <optional>

namespace frame {

class TimerLateness {
 public:
  // The longest a timer is aimed early. A browser whose timers run later
  // still wakes the program late by the rest, rather than have it take turns
  // for long.
  static constexpr uint64_t kMaxEarlyNs = 2'000'000;
  // Until a timer has fired: what a loaded browser gives.
  static constexpr uint64_t kFirstGuessNs = 1'000'000;
  // The browser's timers count whole milliseconds.
  static constexpr uint64_t kTimerGrainNs = 1'000'000;

  // When, on the clock, a timer for a wait from now to deadline should fire:
  // the expected lateness before the deadline. Nothing when that leaves less
  // than a timer's grain: the wait goes in turns.
  std::optional<uint64_t> TimerAim(uint64_t now, uint64_t deadline) const;
  // A timer fired lateNs past its delay.
  void Fired(uint64_t lateNs);
  // What a timer is expected to fire late by.
  uint64_t ExpectedNs() const { return expectedNs_; }

 private:
  uint64_t expectedNs_ = kFirstGuessNs;
};

}  // namespace frame
