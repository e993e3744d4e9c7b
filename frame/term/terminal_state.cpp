#include "frame/term/terminal_state.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace frame {
namespace {

// One terminal at a time; the signal handlers reach it through these.
struct Saved {
  bool active = false;
  int in = -1;
  int out = -1;
  termios settings{};
  // Two buffers, so the one a handler may read is never the one being written.
  char restore[2][256] = {};
  std::atomic<int> restoreLength[2] = {0, 0};
  std::atomic<int> current{0};
};
Saved g_saved;
std::atomic<bool> g_stop{false};
std::atomic<bool> g_resize{false};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
struct sigaction g_oldStop[std::size(kStopSignals)];
struct sigaction g_oldCrash[std::size(kCrashSignals)];
struct sigaction g_oldWinch;

// A terminal that takes nothing (a stalled link) is waited for, in tenths of
// a second, at most waits times: never for ever, the program must still end.
void WriteAll(int fd, const char* bytes, int size, int waits) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, static_cast<size_t>(size));
    if (n > 0) {
      bytes += n;
      size -= static_cast<int>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits-- > 0) {
      pollfd ready{fd, POLLOUT, 0};
      ::poll(&ready, 1, 100);
    } else {
      return;  // gone (a hung-up terminal), or full for too long: give up
    }
  }
}

// Async-signal-safe: only write(), poll() and tcsetattr(). A crash waits a
// second at most for a stalled terminal; an orderly end, whose banner comes
// next anyway, ten.
void PutBack(int waits) {
  const int which = g_saved.current.load();
  WriteAll(g_saved.out, g_saved.restore[which], g_saved.restoreLength[which].load(), waits);
  ::tcsetattr(g_saved.in, TCSANOW, &g_saved.settings);
}

extern "C" void OnStop(int) { g_stop.store(true); }
extern "C" void OnResize(int) { g_resize.store(true); }

extern "C" void OnCrash(int signal) {
  const int saved = errno;
  if (g_saved.active) PutBack(10);
  errno = saved;
  // SA_RESETHAND has put the default action back; SA_NODEFER lets it act now.
  ::raise(signal);
}

extern "C" void AtExit() {
  if (g_saved.active) {
    PutBack(100);
    g_saved.active = false;
  }
}

}  // namespace

std::string TerminalState::Enter(int in, int out) {
  if (g_saved.active) return "a terminal is in use already";
  termios settings{};
  if (::tcgetattr(in, &settings) != 0)
    return std::string("cannot read the terminal's settings: ") + std::strerror(errno);
  g_saved.settings = settings;
  g_saved.in = in;
  g_saved.out = out;
  g_saved.restoreLength[0] = g_saved.restoreLength[1] = 0;

  termios raw = settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStop;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &action, &g_oldStop[i]);
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &g_oldWinch);
  action.sa_handler = OnCrash;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &action, &g_oldCrash[i]);
  static const bool registered = std::atexit(AtExit) == 0;
  (void)registered;
  g_stop = false;
  g_resize = false;
  g_saved.active = true;
  if (::tcsetattr(in, TCSANOW, &raw) != 0) {
    const std::string why = std::string("cannot set the terminal's settings: ") + std::strerror(errno);
    Leave();
    return why;
  }
  return {};
}

void TerminalState::SetRestoreSequence(const std::string& bytes) {
  const int next = 1 - g_saved.current.load();
  const int size = static_cast<int>(std::min(bytes.size(), sizeof g_saved.restore[next]));
  std::memcpy(g_saved.restore[next], bytes.data(), static_cast<size_t>(size));
  g_saved.restoreLength[next] = size;
  g_saved.current = next;
}

void TerminalState::Leave() {
  if (!g_saved.active) return;
  PutBack(100);
  g_saved.active = false;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &g_oldCrash[i], nullptr);
  sigaction(SIGWINCH, &g_oldWinch, nullptr);
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &g_oldStop[i], nullptr);
}

bool TerminalState::TakeStopSignal() { return g_stop.exchange(false); }
bool TerminalState::TakeResize() { return g_resize.exchange(false); }

}  // namespace frame
