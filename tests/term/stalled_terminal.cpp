// stalled_terminal PROGRAM: runs PROGRAM (a path) on a terminal of its own
// that reads nothing for two seconds, as a stalled link would. The program
// must keep its pace meanwhile (found waiting in ppoll, not stuck in a write),
// and, once Escape is typed and the terminal reads again, end with 0 and the
// banner. Exit 0 when it does; 1 with the reason when not.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "stalled_terminal: %s\n", why.c_str());
  return 1;
}

// The number of the system call pid is in, or -1 when it runs.
long SyscallOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  in >> first;
  return first.empty() || first == "running" ? -1 : std::strtol(first.c_str(), nullptr, 10);
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: stalled_terminal PROGRAM");
  winsize size{};
  size.ws_col = 160;
  size.ws_row = 50;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return Fail("no pseudo-terminal");
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }
  Pause(500);
  const char turn[] = "\x1b[C\x1b[B\x1b[6~";  // Right, Down, Page Down: cube_keys turns
  if (write(master, turn, sizeof turn - 1) < 0) return Fail("cannot type");
  // Read nothing: the terminal's buffer fills within the first pictures.
  int inWrite = 0, inWait = 0;
  for (int i = 0; i < 20; ++i) {
    Pause(100);
    const long call = SyscallOf(pid);
    inWrite += call == SYS_write;
    inWait += call == SYS_ppoll;
  }
  std::printf("of 20 looks while the terminal read nothing: %d in a wait, %d in a write\n", inWait, inWrite);
  if (write(master, "\x1b", 1) < 0) return Fail("cannot type Escape");
  // Read again, until the program has ended.
  std::string out;
  int status = -1;
  for (int i = 0; i < 200; ++i) {
    pollfd fd{master, POLLIN, 0};
    while (poll(&fd, 1, 50) > 0) {
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  if (status == -1) {
    kill(pid, SIGKILL);
    return Fail("the program did not end after Escape");
  }
  if (inWrite > 2 || inWait < 10)
    return Fail("the program waited for the stalled terminal instead of keeping its pace");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail("exit status " + std::to_string(status));
  if (out.find("Written in a fit of 3D experimentation in 1993.") == std::string::npos) return Fail("no banner");
  std::printf("ended with 0 and the banner\n");
  return 0;
}
