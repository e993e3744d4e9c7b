// Text set in roff, the manual pages' language.
#pragma once

#include <string>
#include <string_view>

namespace packaging {

// text as roff prints it: backslashes and minus signs escaped, and a line
// that would start with a control character ('.' or ') made plain text.
std::string Roff(std::string_view text);

// An option's or a key's name for a .TP heading: "-h, --help" with the
// names in bold, "--view NAME" with its value in italics.
std::string RoffName(std::string_view name);

}  // namespace packaging
