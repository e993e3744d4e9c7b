#include "tests/support/hang_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {
namespace {

const char* g_what = "";
struct sigaction g_previous;

extern "C" void OnAlarm(int) {
  const char head[] = "\nHUNG: no answer from ";
  const char tail[] = "; ending the test\n";
  (void)!write(2, head, sizeof head - 1);
  (void)!write(2, g_what, std::strlen(g_what));
  (void)!write(2, tail, sizeof tail - 1);
  _exit(1);
}

}  // namespace

HangGuard::HangGuard(unsigned seconds, const char* what) {
  g_what = what;
  struct sigaction action {};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, &g_previous);
  alarm(seconds);
}

HangGuard::~HangGuard() {
  alarm(0);
  sigaction(SIGALRM, &g_previous, nullptr);
}

}  // namespace testing_support
