#include "packaging/roff.h"

namespace packaging {

std::string Roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";  // a minus, as typed on a command line, not a hyphen
    } else {
      out += c;
    }
  }
  return out;
}

std::string RoffName(std::string_view name) {
  std::string out;
  for (size_t at = 0; at <= name.size();) {
    const size_t comma = std::min(name.find(", ", at), name.size());
    const std::string_view one = name.substr(at, comma - at);
    const size_t space = one.find(' ');
    if (!out.empty()) out += ", ";
    out += "\\fB" + Roff(one.substr(0, space)) + "\\fR";
    if (space != std::string_view::npos) out += " \\fI" + Roff(one.substr(space + 1)) + "\\fR";
    at = comma + 2;
  }
  return out;
}

}  // namespace packaging
