#include "packaging/desktop_entry.h"

#include <cctype>

namespace packaging {
namespace {

// A value as a desktop entry holds it: its backslashes and line ends escaped.
std::string Value(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string DesktopEntry(const frame::Program& program, const std::string& icon) {
  std::string comment(program.scene);
  if (!comment.empty()) comment[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(comment[0])));
  const std::string name(program.name);
  // The window even where the desktop started it with a terminal at hand.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + Value(name) + "\n"
         "GenericName=3D scene for red/blue glasses\n"
         "Comment=" + Value(comment) + "\n"
         "Exec=" + name + " --host window\n"
         "Icon=" + Value(icon) + "\n"
         "Terminal=false\n"
         "Categories=Game;Amusement;\n"
         "Keywords=anaglyph;stereo;3D;demo;VGA;\n";
}

}  // namespace packaging
