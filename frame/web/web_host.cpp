#include "frame/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <string_view>

#include "frame/palette.h"
#include "frame/web/dom_keys.h"

// The page's side (web/page.js): it queues keydowns and the Stop button's
// break, and draws what it is handed.
EM_JS(void, anaglyph_js_set_mode, (int graphics), { Module.anaglyphPage.setMode(graphics != 0); });
// A picture of width x height RGBA pixels, shown at the VGA's pixel shape.
EM_JS(void, anaglyph_js_present, (const uint8_t* rgba, int width, int height),
      { Module.anaglyphPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
// The next queued key: its code into buffer, its modifiers as the result
// (the bits of DomModifiers); -1 when none.
EM_JS(int, anaglyph_js_next_key, (char* buffer, int size), {
  const key = Module.anaglyphPage.nextKey();
  if (!key) return -1;
  stringToUTF8(key.code, buffer, size);
  return key.modifiers;
});
EM_JS(int, anaglyph_js_take_break, (), { return Module.anaglyphPage.takeBreak() ? 1 : 0; });

namespace frame {
namespace {

// The longest stretch of computing before the browser gets a turn, so the
// page answers even when a frame's work outruns its wait.
constexpr uint64_t kMaxBusyNs = 50'000'000;

}  // namespace

WebHost::WebHost() : startMs_(emscripten_get_now()) {}

uint64_t WebHost::Now() {
  const double ms = emscripten_get_now() - startMs_;
  return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1e6);
}

void WebHost::SetVideoMode(VideoMode mode) { anaglyph_js_set_mode(mode == VideoMode::Graphics); }

void ShowPicture(const uint8_t* pixels, const uint8_t* dac) {
  static std::array<uint8_t, 320 * 200 * 4> rgba;
  const std::array<uint8_t, 768> colours = DacToRgb(dac);
  for (int i = 0; i < 320 * 200; ++i) {
    const uint8_t* colour = &colours[3 * pixels[i]];
    rgba[4 * i] = colour[0];
    rgba[4 * i + 1] = colour[1];
    rgba[4 * i + 2] = colour[2];
    rgba[4 * i + 3] = 255;
  }
  anaglyph_js_present(rgba.data(), 320, 200);
}

void WebHost::Present(const uint8_t* pixels, const uint8_t* dac) { ShowPicture(pixels, dac); }

void WebHost::PollInput(InputSink& sink) {
  // A loop that polls the keyboard without ever waiting still lets the page
  // draw and take keys (and the Stop button) now and then.
  if (Now() - lastYield_ > kMaxBusyNs) Yield(0);
  if (anaglyph_js_take_break()) sink.Break();
  char code[32];
  for (int bits; (bits = anaglyph_js_next_key(code, sizeof code)) >= 0;) PressDomKey(code, DomModifiers(bits), sink);
}

// Gives the browser its turn for about ns: it draws, runs the page's events
// and comes back through a timer.
void WebHost::Yield(uint64_t ns) {
  emscripten_sleep(static_cast<unsigned>(ns / 1'000'000));
  lastYield_ = Now();
}

void WebHost::WaitUntil(uint64_t deadline, InputSink& sink) {
  for (;;) {
    PollInput(sink);
    const uint64_t now = Now();
    if (now >= deadline) return;
    Yield(deadline - now);
  }
}

}  // namespace frame
