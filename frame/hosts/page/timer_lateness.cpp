#include "frame/hosts/page/timer_lateness.h"

#include <algorithm>

namespace frame {

std::optional<uint64_t> TimerLateness::TimerAim(uint64_t now, uint64_t deadline) const {
  if (deadline < now || deadline - now < expectedNs_ + kTimerGrainNs) return std::nullopt;
  return deadline - expectedNs_;
}

// A running mean over the last few timers, each counted as at most
// kMaxEarlyNs late: one stall (a collection, a busy browser) moves it little.
void TimerLateness::Fired(uint64_t lateNs) {
  constexpr int64_t kWeight = 8;
  const int64_t late = static_cast<int64_t>(std::min(lateNs, kMaxEarlyNs));
  expectedNs_ =
      static_cast<uint64_t>(static_cast<int64_t>(expectedNs_) + (late - static_cast<int64_t>(expectedNs_)) / kWeight);
}

}  // namespace frame
