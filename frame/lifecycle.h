// The frame every program runs in: the start-up sequence, the program's body,
// the ending with the credit banner.
#pragma once

#include <span>
#include <string_view>

#include "frame/machine.h"

namespace frame {

struct Program {
  std::string_view name;
  void (*body)();
  bool linksTrig;          // fills the sine and cosine tables at start-up
  std::string_view scene;  // one line on what it shows
  std::string_view keys;   // one line on its keys
};

struct RunResult {
  int exitCode = 0;
  bool normalEnd = false;  // ended through the ending sequence, banner shown
};

// Runs program on machine from start-up to its end, whatever way it ends.
RunResult RunProgram(const Program& program, Machine& machine);

// The exit banner, written through the console at the cursor.
void ShowCredits();

// The seven programs, in the order of the README.
std::span<const Program* const> AllPrograms();
const Program* FindProgram(std::string_view name);

}  // namespace frame
