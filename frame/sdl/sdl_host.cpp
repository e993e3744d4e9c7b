#include "frame/sdl/sdl_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "frame/palette.h"
#include "frame/png_writer.h"
#include "frame/runtime.h"
#include "frame/sdl/sdl_keys.h"

namespace frame {
namespace {

// SIGINT and SIGTERM act as Ctrl-Break: the handler only raises a flag that
// the next pump of events turns into a break.
std::atomic<bool> g_signalled{false};
extern "C" void OnSignal(int) { g_signalled.store(true); }
struct sigaction g_oldInt;
struct sigaction g_oldTerm;

// On a Mac, Cmd is where the hands look for Ctrl and Alt; elsewhere the
// logo key belongs to the desktop.
#ifdef __APPLE__
constexpr uint16_t kPlatformCtrl = KMOD_CTRL | KMOD_GUI;
constexpr uint16_t kPlatformAlt = KMOD_ALT | KMOD_GUI;
#else
constexpr uint16_t kPlatformCtrl = KMOD_CTRL;
constexpr uint16_t kPlatformAlt = KMOD_ALT;
#endif

}  // namespace

SDL_Rect PictureRect(int w, int h) {
  int pw = w;
  int ph = w * 3 / 4;
  if (ph > h) {
    ph = h;
    pw = h * 4 / 3;
  }
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

SdlHost::SdlHost(std::string title) : title_(std::move(title)) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The program paces itself by the emulated retrace, never by the display's.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "0", SDL_HINT_OVERRIDE);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &g_oldInt);
  sigaction(SIGTERM, &action, &g_oldTerm);
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
  start_ = SDL_GetPerformanceCounter();
  if (const char* path = std::getenv("ANAGLYPH_PRESENT_LOG"); path && *path) {
    presentLog_ = std::fopen(path, "a");
  }
}

SdlHost::~SdlHost() {
  CloseWindow();
  SDL_Quit();
  if (presentLog_) std::fclose(presentLog_);
  sigaction(SIGINT, &g_oldInt, nullptr);
  sigaction(SIGTERM, &g_oldTerm, nullptr);
}

std::string SdlHost::CheckDisplay() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  constexpr const char* kHow =
      "run it from a desktop session, or under an X server (e.g. Xvfb :1 & DISPLAY=:1 PROGRAM)";
  // The drivers SDL tries on its way may complain on standard error; the one
  // line below says it all.
  std::fflush(stderr);
  const int savedStderr = ::dup(2);
  if (const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC); devNull >= 0) {
    ::dup2(devNull, 2);
    ::close(devNull);
  }
  const bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (savedStderr >= 0) {
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
  }
  if (!ok) return std::string("no display to open the window on (") + SDL_GetError() + "): " + kHow;
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string name = driver ? driver : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL's stand-ins draw nowhere; they are taken only when asked for by name.
  if ((name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    std::string why;
    if (x && *x) {
      why = std::string("DISPLAY=") + x + " does not answer";
    } else if (wayland && *wayland) {
      why = std::string("WAYLAND_DISPLAY=") + wayland + " does not answer";
    } else {
      why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    return "no display to open the window on (" + why + "; SDL found only its " + name + " driver): " + kHow;
  }
  return {};
}

uint64_t SdlHost::Now() {
  const uint64_t ticks = SDL_GetPerformanceCounter() - start_;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  return static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * 1'000'000'000ULL / frequency);
}

// Without a window the program would run unseen and unreachable: it ends
// here, like a runtime stop, with no banner.
void SdlHost::Fail(const char* what) {
  std::fprintf(stderr, "%s: %s: %s\n", title_.c_str(), what, SDL_GetError());
  CloseWindow();
  throw ProcessEnd{1};
}

void SdlHost::OpenWindow() {
  if (window_) return;
  // The largest whole multiple of 320 x 240 that leaves the desktop room
  // around the window and its frame.
  int scale = 3;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w * 85 / 100 / 320, usable.h * 85 / 100 / 240));
  }
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    Fail("cannot open a window");
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) {
    Fail("cannot draw in the window");
  }
  // The scaler writes 32-bit pixels with red, green, blue from the top byte down.
  const uint32_t format = SDL_GetWindowPixelFormat(window_);
  cpuScaling_ = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && ScaleOnCpu();
  if (cpuScaling_) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // The window system's own image (shared memory under X), not one more renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window_)) {
      Fail("cannot draw in the window");
    }
  }
  CreateTextures();
  pictureDirty_ = havePicture_;
  Redraw();
}

// The GPU's two passes cost little on a graphics card, but a renderer that
// rasterises on the CPU (SDL's own, or OpenGL through llvmpipe, as under a
// virtual X server) costs more than scaling straight into the window's pixels.
bool SdlHost::ScaleOnCpu() {
  if (const char* asked = std::getenv("ANAGLYPH_SCALER")) {
    if (std::string(asked) == "cpu") return true;
    if (std::string(asked) == "gpu") return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
  const std::string name = info.name ? info.name : "";
  if (name == "software" || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
  if (name.rfind("opengl", 0) == 0) {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
      const unsigned char* text = getString(kGlRenderer);
      const std::string gl = text ? reinterpret_cast<const char*>(text) : "";
      for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (gl.find(soft) != std::string::npos) return true;
      }
    }
  }
  return false;
}

bool SdlHost::CreateTextures() {
  if (!renderer_) return false;
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (!picture_) return false;
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  return true;
}

void SdlHost::DestroyTextures() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (picture_) SDL_DestroyTexture(picture_);
  scaled_ = picture_ = nullptr;
  scaledW_ = scaledH_ = 0;
}

void SdlHost::CloseWindow() {
  DestroyTextures();
  lastSurface_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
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
  pictureDirty_ = true;
  Redraw(/*whole=*/false);
  if (presentLog_) std::fprintf(presentLog_, "%llu\n", static_cast<unsigned long long>(Now()));
}

// The framebuffer through the DAC into the 320 x 200 texture.
void SdlHost::Upload() {
  if (!picture_) return;
  uint32_t colours[256];
  DacToArgb(dac_.data(), colours);
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, nullptr, &target, &pitch) != 0) return;
  for (int y = 0; y < 200; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
    const uint8_t* in = pixels_.data() + 320 * y;
    for (int x = 0; x < 320; ++x) row[x] = colours[in[x]];
  }
  SDL_UnlockTexture(picture_);
}

void SdlHost::Redraw(bool whole) {
  if (cpuScaling_) {
    if (window_ && !DrawOnSurface(whole)) pictureDirty_ = true;
    return;
  }
  if (!renderer_) return;
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect rect = PictureRect(w, h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (havePicture_ && rect.w > 0 && rect.h > 0) DrawOnGpu(rect);
  SDL_RenderPresent(renderer_);
}

// The window's own pixels: black bars, the picture scaled in place. They stay
// as drawn until the surface is replaced, so a present redraws and sends only
// the rows it changed.
bool SdlHost::DrawOnSurface(bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (!surface) return false;
  const SDL_Rect rect = PictureRect(surface->w, surface->h);
  const bool kept = surface == lastSurface_ && surface->pixels == lastSurfacePixels_ && scaler_.Width() == rect.w &&
                    scaler_.Height() == rect.h;
  lastSurface_ = nullptr;
  if (!havePicture_ || rect.w <= 0 || rect.h <= 0) {
    SDL_FillRect(surface, nullptr, 0);
    return SDL_UpdateWindowSurface(window_) == 0;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  auto* base = static_cast<uint8_t*>(surface->pixels);
  if (!kept) {
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (int y = 0; y < surface->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * surface->pitch);
      if (y < rect.y || y >= rect.y + rect.h) {
        std::fill(row, row + surface->w, black);
      } else {
        std::fill(row, row + rect.x, black);
        std::fill(row + rect.x + rect.w, row + surface->w, black);
      }
    }
  }
  uint32_t colours[256];
  DacToArgb(dac_.data(), colours);
  scaler_.Resize(rect.w, rect.h);
  const auto spans = scaler_.Scale(
      pixels_.data(), colours, base + static_cast<size_t>(rect.y) * surface->pitch + rect.x * 4, surface->pitch, kept);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  pictureDirty_ = false;
  lastSurface_ = surface;
  lastSurfacePixels_ = surface->pixels;
  if (whole || !kept || spans.size() > 32) return SDL_UpdateWindowSurface(window_) == 0;
  if (spans.empty()) return true;
  SDL_Rect rects[32];
  for (size_t i = 0; i < spans.size(); ++i) {
    rects[i] = SDL_Rect{rect.x, rect.y + spans[i].first, rect.w, spans[i].second - spans[i].first};
  }
  return SDL_UpdateWindowSurfaceRects(window_, rects, static_cast<int>(spans.size())) == 0;
}

// The same sharp scaling in two passes of the GPU: nearest-neighbour by whole
// numbers to the first size at or above the picture's size on screen, then
// one linear step down to it. That step shrinks by less than one pixel in
// each pixel, so only the screen pixels that straddle two picture pixels mix.
void SdlHost::DrawOnGpu(const SDL_Rect& rect) {
  if (!picture_) return;
  if (pictureDirty_) {
    Upload();
    pictureDirty_ = false;
  }
  const int sx = std::max(1, (rect.w + 319) / 320);
  const int sy = std::max(1, (rect.h + 199) / 200);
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

// Ctrl+F5: the picture last shown, as PROGRAM_NNNN.png in the current
// directory, at the first number not taken.
void SdlHost::Screenshot() {
  if (!havePicture_) return;
  for (int n = 0; n <= 9999; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%.40s_%04d.png", title_.c_str(), n);
    bool exists = false;
    const std::string error = WritePalettedPng(name, pixels_.data(), dac_.data(), /*exclusive=*/true, &exists);
    if (!exists) {
      if (!error.empty()) std::fprintf(stderr, "%s: no screenshot: %s\n", title_.c_str(), error.c_str());
      return;
    }
  }
  std::fprintf(stderr, "%s: no screenshot: %s_0000.png to _9999.png all exist\n", title_.c_str(), title_.c_str());
}

void SdlHost::ToggleFullscreen() {
  if (!window_) return;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlHost::HandleKey(const SDL_KeyboardEvent& event, InputSink& sink) {
  const uint16_t mod = event.keysym.mod;
  const SDL_Scancode code = event.keysym.scancode;
  // The platform's own keys never reach the program.
  if ((mod & kPlatformAlt) && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)) {
    if (!event.repeat) ToggleFullscreen();
    return;
  }
  if ((mod & kPlatformCtrl) && code == SDL_SCANCODE_F5) {
    if (!event.repeat) Screenshot();
    return;
  }
  PressSdlKey(code, mod, sink);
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
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        lastSurface_ = nullptr;  // whatever SDL hands out next, draw all of it
        Redraw();
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
      break;
    case SDL_RENDER_TARGETS_RESET:
      Redraw();  // the upscale is drawn anew every time
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture is gone with the device: make them again from the last picture.
      DestroyTextures();
      if (renderer_) CreateTextures();
      pictureDirty_ = havePicture_;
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

// Sleeps in the event queue, so the window answers while the program waits;
// the last two milliseconds in a plain sleep, which keeps to the deadline closer.
void SdlHost::WaitUntil(uint64_t deadline, InputSink& sink) {
  for (;;) {
    PollInput(sink);
    const uint64_t now = Now();
    if (now >= deadline) return;
    const uint64_t left = deadline - now;
    if (left > 2'000'000) {
      SDL_Event event;
      // In slices of at most 50 ms: a signal does not cut SDL's wait short.
      const int ms = static_cast<int>(std::min<uint64_t>(left / 1'000'000 - 1, 50));
      if (SDL_WaitEventTimeout(&event, ms)) HandleEvent(event, sink);
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    }
  }
}

}  // namespace frame
