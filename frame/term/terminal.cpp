#include "frame/term/terminal.h"

#include <cstdio>
#include <cstdlib>

#include "frame/term/term_host.h"
#include "frame/terminal.h"

namespace frame {

std::string TerminalProblem() { return TermHost::CheckTerminal(); }

int RunInTerminal(const Program& program, const HostOptions& options) {
  if (const std::string problem = TerminalProblem(); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", std::string(program.name).c_str(), problem.c_str());
    return 1;
  }
  // The runtime's report would be lost on the alternate screen: it waits
  // until the terminal is back.
  char* report = nullptr;
  size_t reportSize = 0;
  std::FILE* errors = open_memstream(&report, &reportSize);
  RunResult result;
  TextScreen text;
  {
    TermHost host(options.view, program.name);
    Machine machine(host);
    if (errors) machine.SetErrorStream(errors);
    result = RunProgram(program, machine);
    text = machine.GetVga().Text();
  }
  if (errors) {
    std::fclose(errors);
    if (reportSize > 0) std::fwrite(report, 1, reportSize, stderr);
    std::free(report);
  }
  if (result.normalEnd) ShowTextScreen(text, stdout);
  return result.exitCode;
}

}  // namespace frame
