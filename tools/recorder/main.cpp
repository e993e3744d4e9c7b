// anaglyph_record PROGRAM [--frames N] [--keys LIST] [--seed S] [--raw FILE] [--png FILE] [--text FILE]
//                 [--gif FILE] [--from N] [--scale K] [--view NAME]
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/output_file.h"
#include "tools/recorder/recorder.h"

namespace {

// Interrupted, the recorder leaves no half-written file behind, then ends as
// the signal would have ended it.
void Interrupted(int signal) {
  frame::RemoveUnfinishedOutputs();
  std::raise(signal);  // the handler was reset on entry
}

void HandleSignals() {
  struct sigaction stop {};
  stop.sa_handler = Interrupted;
  stop.sa_flags = SA_RESETHAND;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &stop, nullptr);
  // A reader gone or a file-size limit is a failed write, reported as one.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = recorder::ParseArguments(args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "anaglyph_record: %s\n", error->c_str());
    return 2;
  }
  HandleSignals();
  return recorder::Record(std::get<recorder::Options>(parsed), stderr);
}
