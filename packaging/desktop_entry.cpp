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
  // --host window: a menu may hand the program a terminal of sorts, but a window is what it asked for.
  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + Value(name) + "\n";
  entry += "GenericName=3D scene for red/blue glasses\n";
  entry += "Comment=" + Value(comment) + "\n";
  entry += "Exec=" + name + " --host window\n";
  entry += "Icon=" + Value(icon) + "\n";
  entry += "Terminal=false\nCategories=Game;Amusement;\nKeywords=anaglyph;stereo;3D;demo;VGA;\n";
  return entry;
}

}  // namespace packaging
