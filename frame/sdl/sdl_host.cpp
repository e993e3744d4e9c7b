#include "frame/sdl/sdl_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "frame/palette.h"
#include "frame/png_writer.h"

namespace frame {
namespace {

std::atomic<bool> g_signalled{false};
extern "C" void OnSignal(int) { g_signalled.store(true); }

// The physical key of the US layout behind an SDL scancode.
std::optional<Key> KeyOf(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<Key>(code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Keypad1) + (code - SDL_SCANCODE_KP_1));
  switch (code) {
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Apostrophe;
    case SDL_SCANCODE_GRAVE: return Key::Grave;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_KP_PERIOD: return Key::KeypadPeriod;
    case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::KeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE: return Key::KeypadDivide;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    default: return std::nullopt;
  }
}

// The picture's place in a window of w x h: the 4:3 shape, as large as fits, centred.
SDL_Rect PictureRect(int w, int h) {
  int pw = w;
  int ph = w * 3 / 4;
  if (ph > h) {
    ph = h;
    pw = h * 4 / 3;
  }
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

}  // namespace

SdlHost::SdlHost(std::string title) : title_(std::move(title)) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
  start_ = SDL_GetPerformanceCounter();
}

SdlHost::~SdlHost() {
  CloseWindow();
  SDL_Quit();
}

std::string SdlHost::CheckDisplay() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return std::string("no display for the window (") + SDL_GetError() +
           "): run this from a desktop session, or under an X server such as Xvfb with DISPLAY set";
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string name = driver ? driver : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if ((name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
    return "no display for the window (only SDL's " + name +
           " driver): run this from a desktop session, or under an X server such as Xvfb with DISPLAY set";
  }
  return {};
}

uint64_t SdlHost::Now() {
  const uint64_t ticks = SDL_GetPerformanceCounter() - start_;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  return static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * 1'000'000'000ULL / frequency);
}

void SdlHost::OpenWindow() {
  if (window_) return;
  int scale = 3;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // Comfortably: the window with its frame well inside the desktop.
    scale = std::max(1, std::min(usable.w * 85 / 100 / 320, usable.h * 85 / 100 / 240));
  }
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", title_.c_str(), SDL_GetError());
    return;
  }
  // No vsync: the program paces itself by the emulated retrace.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

void SdlHost::CloseWindow() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  scaled_ = picture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  scaledW_ = scaledH_ = 0;
}

void SdlHost::SetVideoMode(VideoMode mode) {
  if (mode == VideoMode::Graphics) {
    OpenWindow();
  } else {
    CloseWindow();
    havePicture_ = false;
  }
}

void SdlHost::Present(const uint8_t* pixels, const uint8_t* dac) {
  std::copy(pixels, pixels + pixels_.size(), pixels_.begin());
  std::copy(dac, dac + dac_.size(), dac_.begin());
  havePicture_ = true;
  if (!picture_) return;
  uint32_t colours[256];
  DacToArgb(dac, colours);
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, nullptr, &target, &pitch) == 0) {
    for (int y = 0; y < 200; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
      const uint8_t* in = pixels + 320 * y;
      for (int x = 0; x < 320; ++x) row[x] = colours[in[x]];
    }
    SDL_UnlockTexture(picture_);
  }
  Redraw();
}

// The "sharp" upscale: nearest-neighbour by whole numbers to just below the
// window's size, then one linear step to the exact size, so every pixel keeps
// hard edges and all rows come out the same height.
void SdlHost::Redraw() {
  if (!renderer_) return;
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect rect = PictureRect(w, h);
  const int sx = std::max(1, rect.w / 320);
  const int sy = std::max(1, rect.h / 200);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (havePicture_) {
    if (sx * 320 != scaledW_ || sy * 200 != scaledH_) {
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sx * 320, sy * 200);
      if (scaled_) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
      scaledW_ = sx * 320;
      scaledH_ = sy * 200;
    }
    if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, scaled_, nullptr, &rect);
    } else {
      SDL_RenderCopy(renderer_, picture_, nullptr, &rect);
    }
  }
  SDL_RenderPresent(renderer_);
}

void SdlHost::Screenshot() {
  if (!havePicture_) return;
  for (int n = 0; n <= 9999; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%04d.png", title_.c_str(), n);
    const std::string error = WritePalettedPng(name, pixels_.data(), dac_.data(), /*exclusive=*/true);
    if (error.empty()) return;
    if (error.find("exists") == std::string::npos) {
      std::fprintf(stderr, "%s: screenshot failed: %s\n", title_.c_str(), error.c_str());
      return;
    }
  }
}

void SdlHost::HandleKey(const SDL_KeyboardEvent& event, InputSink& sink) {
  const SDL_Keymod mod = static_cast<SDL_Keymod>(event.keysym.mod);
  const bool ctrl = mod & (KMOD_CTRL | KMOD_GUI);
  const bool alt = mod & (KMOD_ALT | KMOD_GUI);
  const SDL_Scancode code = event.keysym.scancode;
  // The platform's own keys never reach the program.
  if (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)) {
    if (!event.repeat && window_) {
      const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    return;
  }
  if (ctrl && code == SDL_SCANCODE_F5) {
    if (!event.repeat) Screenshot();
    return;
  }
  if ((ctrl && (code == SDL_SCANCODE_PAUSE || code == SDL_SCANCODE_C)) || code == SDL_SCANCODE_CANCEL) {
    sink.Break();
    return;
  }
  const auto key = KeyOf(code);
  if (!key) return;
  Modifiers m;
  m.shift = mod & KMOD_SHIFT;
  m.ctrl = mod & KMOD_CTRL;
  m.alt = mod & KMOD_ALT;
  m.capsLock = mod & KMOD_CAPS;
  m.numLock = mod & KMOD_NUM;
  if (const auto bios = TranslateKey(*key, m)) sink.PushKey(bios->character, bios->scan);
}

void SdlHost::HandleEvent(const SDL_Event& event, InputSink& sink) {
  switch (event.type) {
    case SDL_QUIT:
      sink.Break();
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key, sink);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) sink.Break();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        Redraw();
      break;
    default:
      break;
  }
}

void SdlHost::PollInput(InputSink& sink) {
  if (g_signalled.exchange(false)) sink.Break();
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, sink);
}

void SdlHost::WaitUntil(uint64_t deadline, InputSink& sink) {
  for (;;) {
    PollInput(sink);
    const uint64_t now = Now();
    if (now >= deadline) return;
    const uint64_t left = deadline - now;
    if (left > 2'000'000) {
      // Sleep in the event queue, so the window answers while we wait.
      SDL_Event event;
      const int ms = static_cast<int>(std::min<uint64_t>(left / 1'000'000 - 1, 10));
      if (SDL_WaitEventTimeout(&event, ms)) HandleEvent(event, sink);
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    }
  }
}

}  // namespace frame
