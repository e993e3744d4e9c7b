// anaglyph_term PROGRAM: one of the programs in this terminal.
#include <cstdio>
#include <string>

#include "frame/term/terminal.h"

int main(int argc, char** argv) {
  const frame::Program* program = argc == 2 ? frame::FindProgram(argv[1]) : nullptr;
  if (!program) {
    std::fprintf(stderr, "usage: anaglyph_term PROGRAM (");
    for (const frame::Program* p : frame::AllPrograms()) std::fprintf(stderr, " %s", std::string(p->name).c_str());
    std::fprintf(stderr, " )\n");
    return 2;
  }
  return frame::RunInTerminal(*program);
}
