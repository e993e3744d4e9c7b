#include "frame/sdl/break_signals.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace frame {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<bool> g_signalled{false};
struct sigaction g_old[std::size(kSignals)];

extern "C" void OnSignal(int) { g_signalled.store(true); }

}  // namespace

BreakSignals::BreakSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_old[i]);
}

BreakSignals::~BreakSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_old[i], nullptr);
}

bool BreakSignals::Take() { return g_signalled.exchange(false); }

}  // namespace frame
