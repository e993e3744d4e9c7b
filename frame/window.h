// Runs a program in a desktop window.
#pragma once

#include "frame/host_options.h"
#include "frame/lifecycle.h"

namespace frame {

// Opens the window at the mode switch, closes it at the return to text mode,
// then shows the text screen in the terminal. Returns the exit code. options
// say how the picture is shown (view, size, fullscreen).
int RunInWindow(const Program& program, const HostOptions& options);

}  // namespace frame
