#include "frame/hosts/page/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/hosts/page/dom_keys.h"
#include "frame/hosts/shared/host_keys.h"
#include "frame/hosts/shared/shown_frame.h"
#include "frame/pc/keymap.h"

// The page's side (web/page.js): it queues keydowns and the Stop button's
// break, and draws what it is handed.
EM_JS(void, anaglyph_js_set_mode, (int graphics), { Module.anaglyphPage.setMode(graphics != 0); });
// A picture of width x height RGBA pixels, shown at its shape: shapeHeight
// rows for width across (frame::ViewShapeHeight).
EM_JS(void, anaglyph_js_present, (const uint8_t* rgba, int width, int height, int shapeHeight),
      { Module.anaglyphPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, shapeHeight); });
// The next queued key: its code into buffer, its modifiers as the result
// (the bits of DomModifiers); -1 when none.
EM_JS(int, anaglyph_js_next_key, (char* buffer, int size), {
  const key = Module.anaglyphPage.nextKey();
  if (!key) return -1;
  stringToUTF8(key.code, buffer, size);
  return key.modifiers;
});
EM_JS(int, anaglyph_js_take_break, (), { return Module.anaglyphPage.takeBreak() ? 1 : 0; });
// The view's keys stepped the view, or swapped the eyes: the page's picker follows.
EM_JS(void, anaglyph_js_view_shown, (const char* name, int swapEyes),
      { Module.anaglyphPage.viewShown(UTF8ToString(name), swapEyes != 0); });
// Gives the browser its turn, through a message, then, given a time on the
// clock (performance.now(), ms) a whole millisecond or more away, waits for
// a timer set to fire by then; how late the timer fired past its delay, in
// us, or -1 when there was no timer. The timer is set from the
// message's task, never a timer's: one set from a timer's own task, as a
// chain of waits would set it, is stretched to 4 ms by the browser.
EM_ASYNC_JS(int, anaglyph_js_wake, (double aimMs), {
  if (!Module.anaglyphTurn) {
    const channel = new MessageChannel();
    const queue = [];
    channel.port1.onmessage = function() { queue.shift()(); };
    Module.anaglyphTurn = function(then) {
      queue.push(then);
      channel.port2.postMessage(0);
    };
  }
  return await new Promise(function(resolve) {
    Module.anaglyphTurn(function() {
      const setAt = performance.now();
      const ms = Math.floor(aimMs - setAt);
      if (ms < 1) return resolve(-1);
      setTimeout(
          function() { resolve(Math.max(0, Math.round((performance.now() - setAt - ms) * 1000))); }, ms);
    });
  });
});
// A wait ended lateMs past its deadline, after so many timers and turns.
EM_JS(void, anaglyph_js_waited, (double lateMs, int timers, int turns),
      { Module.anaglyphPage.waited(lateMs, timers, turns); });

namespace frame {
namespace {

// The longest stretch of computing before the browser gets a turn, so the
// page answers even when a frame's work outruns its wait.
constexpr uint64_t kMaxBusyNs = 50'000'000;

// The browser's clock, which the wiggle keeps time by.
uint64_t ClockNs() { return static_cast<uint64_t>(emscripten_get_now() * 1e6); }

// What the canvas shows: the last frame through the page's view, kept so a
// new view (or the wiggle's next step) can draw it again.
struct Screen {
  ShownFrame frame;
  bool showing = false;  // a frame is on the canvas, not the text screen
  std::vector<uint8_t> rgba;

  void Show(const uint8_t* framePixels, const uint8_t* frameDac) {
    // The same picture is handed over again all the same: the page counts the pictures shown.
    if (frame.Present(framePixels, frameDac, ClockNs()) || !showing) {
      showing = true;
      Draw();
      return;
    }
    Hand();
  }

  void Draw() {
    const ViewPicture& picture = frame.Render(ClockNs());
    rgba.resize(picture.indexes.size() * 4);
    for (size_t i = 0; i < picture.indexes.size(); ++i) {
      std::copy_n(&picture.colours[3 * picture.indexes[i]], 3, &rgba[4 * i]);
      rgba[4 * i + 3] = 255;
    }
    Hand();
  }

  void Hand() {
    const ViewPicture& picture = frame.Picture();
    anaglyph_js_present(rgba.data(), picture.width, picture.height, picture.shapeHeight);
  }
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

}  // namespace

WebHost::WebHost() : startMs_(emscripten_get_now()) {}

uint64_t WebHost::Now() {
  const double ms = emscripten_get_now() - startMs_;
  return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1e6);
}

void WebHost::SetVideoMode(VideoMode mode) {
  if (mode != VideoMode::Graphics) TheScreen().showing = false;
  anaglyph_js_set_mode(mode == VideoMode::Graphics);
}

void BrowserTurn() { anaglyph_js_wake(0); }

void ShowPicture(const uint8_t* pixels, const uint8_t* dac) { TheScreen().Show(pixels, dac); }

void SetPageView(View view) {
  Screen& screen = TheScreen();
  screen.frame.SetView(view);
  if (screen.showing) screen.Draw();
}

View PageView() { return TheScreen().frame.GetView(); }

void SetPageEyesSwapped(bool swapEyes) {
  Screen& screen = TheScreen();
  screen.frame.SetEyesSwapped(swapEyes);
  if (screen.showing) screen.Draw();
}

bool PageEyesSwapped() { return TheScreen().frame.EyesSwapped(); }

void WebHost::Present(const uint8_t* pixels, const uint8_t* dac) { ShowPicture(pixels, dac); }

void WebHost::PollInput(InputSink& sink) {
  // A loop that polls the keyboard without ever waiting still lets the page
  // draw and take keys (and the Stop button) now and then.
  if (Now() - lastYield_ > kMaxBusyNs) Yield(0);
  if (anaglyph_js_take_break()) sink.Break();
  char code[32];
  for (int bits; (bits = anaglyph_js_next_key(code, sizeof code)) >= 0;) {
    const std::optional<Key> key = KeyFromDomCode(code);
    if (!key) continue;
    const KeyPress press{*key, DomModifiers(bits)};
    // The host's keys, never the program's.
    if (const int step = ViewStepOf(press)) {
      SetPageView(step > 0 ? NextView(PageView()) : PreviousView(PageView()));
    } else if (IsEyeSwapKey(press)) {
      SetPageEyesSwapped(!PageEyesSwapped());
    } else {
      PressKey(press, sink);
      continue;
    }
    anaglyph_js_view_shown(std::string(ViewName(PageView())).c_str(), PageEyesSwapped());
  }
}

// Gives the browser its turn, for at most ns: a timer where the wait is long
// enough for one, else a turn that comes back at once. True after a timer.
bool WebHost::Yield(uint64_t ns) {
  const uint64_t clock = ClockNs();
  const std::optional<uint64_t> aim = lateness_.TimerAim(clock, clock + ns);
  const int lateUs = anaglyph_js_wake(aim ? static_cast<double>(*aim) / 1e6 : 0);
  if (lateUs >= 0) lateness_.Fired(static_cast<uint64_t>(lateUs) * 1000);
  lastYield_ = Now();
  return lateUs >= 0;
}

void WebHost::WaitUntil(uint64_t deadline, InputSink& sink) {
  Screen& screen = TheScreen();
  int timers = 0;
  int turns = 0;
  for (;;) {
    PollInput(sink);
    // The wiggle's next step comes by the clock, whether or not a frame does.
    if (screen.showing && screen.frame.ChangeDue(ClockNs())) screen.Draw();
    const uint64_t now = Now();
    if (now >= deadline) {
      if (timers + turns) anaglyph_js_waited(static_cast<double>(now - deadline) / 1e6, timers, turns);
      return;
    }
    uint64_t wait = deadline - now;
    if (const auto next = screen.frame.NextChange(); screen.showing && next) {
      const uint64_t clock = ClockNs();
      wait = std::min(wait, *next > clock ? *next - clock : 0);
    }
    ++(Yield(wait) ? timers : turns);
  }
}

}  // namespace frame
