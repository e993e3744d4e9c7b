// Runs a program in a desktop window: the entry point of every program's main.
#pragma once

#include "frame/lifecycle.h"

namespace frame {

// Opens the window at the mode switch, closes it at the return to text mode,
// then shows the text screen in the terminal. Returns the exit code.
int RunInWindow(const Program& program);

}  // namespace frame
