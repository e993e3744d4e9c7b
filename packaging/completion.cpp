#include "packaging/completion.h"

#include <vector>

#include "frame/host_options.h"
#include "frame/view.h"
#include "programs/registry.h"
#include "tools/recorder/usage.h"

namespace packaging {
namespace {

// The options' flags ("-h", "--help", "--view"), and which of them take a
// value, and of those which take a file, as their help names them.
struct Flags {
  std::string all;
  std::string valued;
  std::string files;
};

Flags FlagsOf(const std::vector<frame::HelpLine>& options) {
  Flags flags;
  const auto add = [](std::string& list, const std::string& word) { list += (list.empty() ? "" : " ") + word; };
  for (const frame::HelpLine& option : options) {
    for (size_t at = 0; at <= option.name.size();) {
      const size_t comma = std::min(option.name.find(", ", at), option.name.size());
      const std::string one = option.name.substr(at, comma - at);
      const size_t space = one.find(' ');
      const std::string flag = one.substr(0, space);
      add(flags.all, flag);
      if (space != std::string::npos) add(flags.valued, flag);
      if (space != std::string::npos && one.substr(space + 1) == "FILE") add(flags.files, flag);
      at = comma + 2;
    }
  }
  return flags;
}

std::string Pattern(const std::string& words) {
  std::string out = words;
  for (char& c : out) c = c == ' ' ? '|' : c;
  return out;
}

}  // namespace

std::string BashCompletion() {
  std::string views, programs;
  for (const frame::View view : frame::kAllViews) views += (views.empty() ? "" : " ") + std::string(ViewName(view));
  for (const frame::Program* program : programs::AllPrograms()) {
    programs += (programs.empty() ? "" : " ") + std::string(program->name);
  }
  const Flags host = FlagsOf(frame::HelpOf(*programs::AllPrograms().front()).options);
  const Flags record = FlagsOf(recorder::RecorderUsage().options);
  return "# bash completion for the anaglyph13 programs and anaglyph_record\n"
         "_anaglyph13_program() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  case $prev in\n"
         "    --view) COMPREPLY=($(compgen -W '" + views + "' -- \"$cur\")); return ;;\n"
         "    --host) COMPREPLY=($(compgen -W 'window terminal' -- \"$cur\")); return ;;\n"
         "    " + Pattern(host.valued) + ") COMPREPLY=(); return ;;\n"
         "  esac\n"
         "  COMPREPLY=($(compgen -W '" + host.all + "' -- \"$cur\"))\n"
         "}\n"
         "_anaglyph13_record() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
         "    COMPREPLY=($(compgen -W '" + programs + " --help -h --version' -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  case $prev in\n"
         "    --view) COMPREPLY=($(compgen -W '" + views + "' -- \"$cur\")); return ;;\n"
         "    " + Pattern(record.files) + ") COMPREPLY=($(compgen -f -- \"$cur\")); compopt -o filenames; return ;;\n"
         "    " + Pattern(record.valued) + ") COMPREPLY=(); return ;;\n"
         "  esac\n"
         "  COMPREPLY=($(compgen -W '" + record.all + "' -- \"$cur\"))\n"
         "}\n"
         "complete -F _anaglyph13_program " + programs + "\n"
         "complete -F _anaglyph13_record anaglyph_record\n";
}

}  // namespace packaging
