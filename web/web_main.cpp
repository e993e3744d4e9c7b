// What the page calls: the list of programs, an interactive run, and the
// deterministic run the tests compare with the recorder.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "frame/hosts/page/dom_keys.h"
#include "frame/hosts/page/page_text.h"
#include "frame/hosts/page/screen_keys.h"
#include "frame/hosts/page/web_host.h"
#include "frame/hosts/shared/host_keys.h"
#include "frame/hosts/shared/view.h"
#include "frame/pc/keymap.h"
#include "frame/pc/lifecycle.h"
#include "programs/registry.h"
#include "tools/recorder/key_list.h"
#include "tools/recorder/recorder.h"

// A long deterministic run tells the page how far it is, frames done of
// frames asked for; 1 when the page's Stop asks it to end there.
EM_JS(int, anaglyph_js_record_progress, (int done, int total),
      { return Module.anaglyphPage.recordProgress(done, total) ? 1 : 0; });

// Hands the page the text screen after a run: 25 lines of 80 characters as
// UTF-8, the 2000 attribute bytes, and the exit code.
EM_JS(void, anaglyph_js_finished, (const char* text, const uint8_t* attributes, int exitCode, int normalEnd), {
  Module.anaglyphPage.finished(UTF8ToString(text), HEAPU8.slice(attributes, attributes + 2000), exitCode,
                               normalEnd != 0);
});

namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The screen as the page shows it.
void HandOver(const frame::TextScreen& screen, int exitCode, bool normalEnd) {
  const frame::PageText page = frame::ToPageText(screen);
  anaglyph_js_finished(page.text.c_str(), page.attributes.data(), exitCode, normalEnd);
}

// More frames than the page runs: a run of millions, at some twenty
// thousand frames a second, would hold the page for minutes.
constexpr int kMaxPageFrames = 1'000'000;
// The longest stretch of a deterministic run before the page gets a turn.
constexpr double kSliceMs = 30;

std::string g_lastError;
std::vector<uint8_t> g_lastFrame(frame::kPictureBytes + frame::kDacBytes);
bool g_haveFrame = false;

}  // namespace

extern "C" {

// The programs as JSON: [{"name":..,"scene":..,"keys":..,"screenKeys":[{"name":..,"code":..},...]},...],
// each on-screen key by the recorder's name and the KeyboardEvent.code the page sends for it.
EMSCRIPTEN_KEEPALIVE const char* anaglyph_programs() {
  static std::string json;
  json = "[";
  for (const frame::Program* program : programs::AllPrograms()) {
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + JsonString(program->name) + ",\"scene\":" + JsonString(program->scene) +
            ",\"keys\":" + JsonString(program->keys) + ",\"screenKeys\":[";
    bool first = true;
    for (const std::string_view name : frame::ScreenKeys(program->name)) {
      const auto press = frame::NamedKeyPress(name);
      if (!press) continue;
      if (!first) json += ",";
      first = false;
      json += "{\"name\":" + JsonString(name) + ",\"code\":" + JsonString(frame::DomCodeOf(press->key)) + "}";
    }
    json += "]}";
  }
  json += "]";
  return json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* anaglyph_last_error() { return g_lastError.c_str(); }

// The views as JSON, in the order Ctrl+F6 steps through them:
// [{"name":..,"description":..},...].
EMSCRIPTEN_KEEPALIVE const char* anaglyph_views() {
  static std::string json;
  json = "[";
  for (const frame::View view : frame::kAllViews) {
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + JsonString(frame::ViewName(view)) +
            ",\"description\":" + JsonString(frame::ViewDescription(view)) + "}";
  }
  return (json += "]").c_str();
}

// Every picture from now on through the view named, the one showing at once;
// 0 (and anaglyph_last_error) for a name that is no view.
EMSCRIPTEN_KEEPALIVE int anaglyph_set_view(const char* name) {
  const std::optional<frame::View> view = frame::ParseView(name);
  if (!view) {
    g_lastError = std::string("unknown view \"") + name + "\"; the views are " + std::string(frame::ViewNames());
    return 0;
  }
  frame::SetPageView(*view);
  return 1;
}

// Every picture from now on with the eyes swapped (swapEyes 1) or not (0),
// in every view made from them; the one showing at once.
EMSCRIPTEN_KEEPALIVE void anaglyph_set_swap_eyes(int swapEyes) { frame::SetPageEyesSwapped(swapEyes != 0); }

// Runs name on the page's keyboard and clock until it ends; its exit code,
// or -1 for an unknown name.
EMSCRIPTEN_KEEPALIVE int anaglyph_run(const char* name) {
  const frame::Program* program = programs::FindProgram(name);
  if (!program) {
    g_lastError = std::string("unknown program \"") + name + "\"";
    return -1;
  }
  char* report = nullptr;
  size_t reportSize = 0;
  std::FILE* errors = open_memstream(&report, &reportSize);
  frame::WebHost host;
  frame::Machine machine(host);
  if (errors) machine.SetErrorStream(errors);
  const frame::RunResult result = frame::RunProgram(*program, machine);
  if (errors) std::fclose(errors);
  const std::string reportText = report ? std::string(report, reportSize) : std::string();
  std::free(report);
  HandOver(result.normalEnd ? machine.GetVga().Text() : frame::ReportScreen(reportText), result.exitCode,
           result.normalEnd);
  return result.exitCode;
}

// The recorder's run, on virtual time: frames, keys and seed mean what the
// recorder's options mean (frames at most kMaxPageFrames). Runs in slices,
// the page getting its turn between them (it shows the progress, and its
// Stop ends the run where it is). Keeps the last frame for
// anaglyph_last_frame and returns the recorder's exit status, -2 when
// stopped by the page (anaglyph_last_error says after how many frames), or
// -1 with anaglyph_last_error set.
EMSCRIPTEN_KEEPALIVE int anaglyph_record(const char* name, const char* frames, const char* keys, const char* seed) {
  recorder::Options options;
  options.program = programs::FindProgram(name);
  if (!options.program) {
    g_lastError = std::string("unknown program \"") + name + "\"";
    return -1;
  }
  if (*frames && (!recorder::ParseNumber(std::string_view(frames), options.frames) || options.frames < 1 ||
                  options.frames > kMaxPageFrames)) {
    g_lastError = "frames wants a whole number from 1 to " + std::to_string(kMaxPageFrames) + ", not \"" +
                  std::string(frames) + "\"";
    return -1;
  }
  if (*keys) {
    auto parsed = recorder::ParseKeyList(keys);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      g_lastError = "keys: " + *error;
      return -1;
    }
    options.keys = std::get<std::vector<recorder::ScriptedKey>>(parsed);
  }
  if (*seed && !recorder::ParseNumber(std::string_view(seed), options.seed)) {
    g_lastError = std::string("seed wants a number, not \"") + seed + "\"";
    return -1;
  }
  frame::TextScreen text;
  g_haveFrame = false;
  int done = 0;
  bool stopped = false;
  double sliceStart = emscripten_get_now();
  const recorder::Recording recording = recorder::Run(
      options,
      [&](const uint8_t* pixels, const uint8_t* dac, uint64_t) {
        std::copy(pixels, pixels + frame::kPictureBytes, g_lastFrame.begin());
        std::copy(dac, dac + frame::kDacBytes, g_lastFrame.begin() + frame::kPictureBytes);
        ++done;
        if (emscripten_get_now() - sliceStart < kSliceMs) return;
        // The page's turn: it shows the progress, draws, takes clicks and keys.
        stopped = anaglyph_js_record_progress(done, options.frames) != 0;
        if (stopped) throw recorder::detail::StopRecording{};
        frame::BrowserTurn();
        sliceStart = emscripten_get_now();
      },
      &text);
  // A stopped run shows where it was, but leaves no frame for the dump.
  if (recording.frames > 0) frame::ShowPicture(g_lastFrame.data(), g_lastFrame.data() + frame::kPictureBytes);
  if (stopped) {
    g_lastError = "stopped after " + std::to_string(recording.frames) + " of " + recorder::FrameCount(options.frames);
    return -2;
  }
  g_haveFrame = recording.frames > 0;
  const int status = recording.ended ? recording.result.exitCode : 0;
  if (recording.ended && recording.result.normalEnd) HandOver(text, 0, true);
  return status;
}

// The last recorded frame: 64000 picture bytes, then 768 DAC bytes; null when
// the program ended before its first frame.
EMSCRIPTEN_KEEPALIVE const uint8_t* anaglyph_last_frame() { return g_haveFrame ? g_lastFrame.data() : nullptr; }

}  // extern "C"
