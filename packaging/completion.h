// Bash completion for the seven programs and the recorder: their options, the
// views, the hosts and the programs, from the words of their --help.
#pragma once

#include <string>

namespace packaging {

std::string BashCompletion();

}  // namespace packaging
