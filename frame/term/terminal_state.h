// The terminal's settings and modes as found at start, put back on every way
// out: a normal end, the break, a runtime error, SIGTERM, SIGHUP, and a crash
// signal (put back, then the signal raised again with its default action).
#pragma once

#include <string>

namespace frame {

class TerminalState {
 public:
  // Saves the settings of in (a terminal), makes them raw (no echo, no line
  // editing, no signals from keys, reads that never wait) and installs the
  // signal handlers; out is where the restore sequence goes (best without
  // blocking: a full terminal is waited for, but not for ever). Empty on
  // success, else why not.
  std::string Enter(int in, int out);
  // What puts the screen back, written to out before the settings are
  // restored: changes as the host enters and leaves its modes. The bytes are
  // kept where a signal handler can reach them.
  void SetRestoreSequence(const std::string& bytes);
  // Writes the restore sequence, restores the settings and the signal
  // handlers. Safe to call more than once.
  void Leave();
  ~TerminalState() { Leave(); }

  // SIGINT, SIGTERM or SIGHUP came in since the last call: the break.
  static bool TakeStopSignal();
  // SIGWINCH came in since the last call.
  static bool TakeResize();
};

}  // namespace frame
