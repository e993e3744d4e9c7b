// anaglyph_term PROGRAM [VIEW]: one of the programs in this terminal.
#include <cstdio>
#include <string>

#include "frame/term/terminal.h"

int main(int argc, char** argv) {
  const frame::Program* program = argc == 2 || argc == 3 ? frame::FindProgram(argv[1]) : nullptr;
  const auto view = argc == 3 ? frame::ParseView(argv[2]) : frame::View::Anaglyph;
  if (!program || !view) {
    std::fprintf(stderr, "usage: anaglyph_term PROGRAM [VIEW]; PROGRAM one of");
    for (const frame::Program* p : frame::AllPrograms()) std::fprintf(stderr, " %s", std::string(p->name).c_str());
    std::fprintf(stderr, "; VIEW one of %s\n", std::string(frame::ViewNames()).c_str());
    return 2;
  }
  return frame::RunInTerminal(*program, *view);
}
