#include "frame/launch.h"

#include <cstdio>
#include <string>

#include "frame/host_options.h"
#include "frame/window.h"

namespace frame {

int RunMain(const Program& program, int argc, char** argv) {
  const ParsedHostOptions parsed = ParseHostOptions(program, argc, argv, stdout, stderr);
  if (parsed.exitNow) return *parsed.exitNow;
  switch (parsed.options.host) {
    case HostChoice::Terminal:
      std::fprintf(stderr, "%s: this build has no terminal host; leave out --host, or give --host window\n",
                   std::string(program.name).c_str());
      return 1;
    case HostChoice::Auto:
    case HostChoice::Window:
      break;
  }
  return RunInWindow(program, parsed.options);
}

}  // namespace frame
