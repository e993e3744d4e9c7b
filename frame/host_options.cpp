#include "frame/host_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <string>

#include "frame/record_file.h"

namespace frame {
namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string ViewsValid() { return "the views are " + std::string(ViewNames()); }
std::string ScaleValid() { return "a whole number from 1 to " + std::to_string(kMaxHostScale); }
constexpr const char* kHostsValid = "the hosts are window and terminal";

std::string ViewsFooter() {
  std::string text = "Views (--view NAME):\n";
  for (View view : kAllViews) {
    std::string name(ViewName(view));
    name.resize(10, ' ');
    text += "  " + name + " " + std::string(ViewDescription(view)) + "\n";
  }
  return text + "\nThe options are the host's: how and where the picture is shown. The program reads none.";
}

// The scale as written in decimal (CLI11 alone would read 016 as octal).
CLI::Validator ScaleCheck() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        int n = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, n);
        if (value.empty() || error != std::errc() || stop != end || n < 1 || n > kMaxHostScale) {
          return Quoted(value) + " is not " + ScaleValid();
        }
        value = std::to_string(n);
        return "";
      },
      "");
}

CLI::Validator ViewCheck() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return ParseView(value) ? "" : "no view " + Quoted(value) + "; " + ViewsValid();
      },
      "");
}

CLI::Validator HostCheck() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return value == "window" || value == "terminal" ? "" : "no host " + Quoted(value) + "; " + kHostsValid;
      },
      "");
}

// "--help, --version, --view NAME, ...": every option as the help names it.
std::string OptionList(const CLI::App& app) {
  std::string list;
  for (const CLI::Option* option : app.get_options()) {
    if (!list.empty()) list += ", ";
    list += "--" + option->get_lnames().front();
    if (!option->get_type_name().empty()) list += " " + option->get_type_name();
  }
  return list;
}

// CLI11's own words for an option given without its value (or a flag with
// one), said plainly.
std::string MissingValue(const std::string& what) {
  if (what.starts_with("--view:")) return "--view needs a value; " + ViewsValid();
  if (what.starts_with("--scale:")) return "--scale needs a value: " + ScaleValid();
  if (what.starts_with("--host:")) return "--host needs a value; " + std::string(kHostsValid);
  if (what.find("fullscreen") != std::string::npos) return "--fullscreen takes no value";
  return what;
}

}  // namespace

ParsedHostOptions ParseHostOptions(const Program& program, int argc, const char* const* argv, std::FILE* out,
                                   std::FILE* err) {
  const std::string name(program.name);
  CLI::App app{name + ": " + std::string(program.scene) + ".\nKeys: " + std::string(program.keys) + ".", name};
  app.set_version_flag("--version", name + " (anaglyph13) " ANAGLYPH_VERSION, "Print the version and exit");
  std::string view(ViewName(View::Anaglyph));
  std::string host;
  ParsedHostOptions parsed;
  app.add_option("--view", view, "How the picture is shown (below)")->type_name("NAME")->check(ViewCheck());
  app.add_flag("--fullscreen", parsed.options.fullscreen, "Start fullscreen")->disable_flag_override();
  app.add_option("--scale", parsed.options.scale,
                 "A window N times the picture's 4:3 size, 320 x 240 (640 x 240 for a pair); N from 1 to " +
                     std::to_string(kMaxHostScale))
      ->type_name("N")
      ->transform(ScaleCheck());
  app.add_option("--host", host, "Where to show it; by default a window where a display can be had, else this terminal")
      ->type_name("window|terminal")
      ->check(HostCheck());
  for (CLI::Option* option : app.get_options()) option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.footer(ViewsFooter());
  app.allow_extras();  // named below, with the valid options beside them

  // The line echoes what was typed: never as control characters.
  auto fail = [&](const std::string& line) {
    std::fprintf(err, "%s: %s\n", name.c_str(), Printable(line).c_str());
    parsed.exitNow = 2;
    return parsed;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), out);
    parsed.exitNow = 0;
    return parsed;
  } catch (const CLI::CallForVersion& version) {
    std::fprintf(out, "%s\n", version.what());
    parsed.exitNow = 0;
    return parsed;
  } catch (const CLI::ValidationError& error) {
    return fail(error.what());
  } catch (const CLI::ParseError& error) {
    return fail(MissingValue(error.what()));
  }
  if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
    const std::string& first = extra.front();
    if (first.starts_with("-")) return fail("unknown option " + Quoted(first) + "; the options are " + OptionList(app));
    return fail("unexpected argument " + Quoted(first) + "; " + name + " takes only options: " + OptionList(app));
  }
  parsed.options.view = *ParseView(view);
  parsed.options.host = host == "window"     ? HostChoice::Window
                        : host == "terminal" ? HostChoice::Terminal
                                             : HostChoice::Auto;
  return parsed;
}

}  // namespace frame
