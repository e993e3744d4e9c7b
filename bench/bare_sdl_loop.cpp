// bare_sdl_loop: the least a program can do to show a 320 x 200 paletted
// picture in a window at a fixed rate with SDL2, the yardstick for the window
// backend's cost. Each frame changes a few hundred pixels, shows them scaled
// to the window in one step, then sleeps to the next frame's time. The step:
//   renderer  the indexes through the palette into a texture, one scaled copy
//             by the SDL renderer, present (what most SDL programs do)
//   surface   the 8-bit picture converted to the window's pixel format, then
//             stretched into the window's own pixels, no renderer (the
//             cheapest SDL offers: a scaled blit cannot convert formats, so
//             the conversion is a blit of its own)
//   sleep     no window and no picture: only the sleep to each frame's time,
//             the floor under any program that wakes at that rate
//
//   bare_sdl_loop INTERVAL_NS SECONDS [LOG [renderer|surface|sleep [WxH|fullscreen]]]
// LOG gets the time of every present, nanoseconds from the start, one a line.
// The window is 960 x 720 unless WxH says otherwise; fullscreen covers the
// display (a window at its origin, its size: no window manager need act on
// it). The picture fills the largest 4:3 rectangle that fits, centred, as a
// program's window shows it; the whole window is sent every frame.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// A step that draws nothing would make the yardstick an empty loop: stop at once.
int Fail(const char* what) {
  std::fprintf(stderr, "bare_sdl_loop: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bare_sdl_loop INTERVAL_NS SECONDS [LOG [renderer|surface|sleep [WxH|fullscreen]]]\n");
    return 2;
  }
  const auto interval = std::chrono::nanoseconds(std::strtoull(argv[1], nullptr, 10));
  const double seconds = std::atof(argv[2]);
  std::FILE* log = argc > 3 ? std::fopen(argv[3], "w") : nullptr;
  const std::string step = argc > 4 ? argv[4] : "renderer";
  const bool surfaceMode = step == "surface";
  const std::string size = argc > 5 ? argv[5] : "960x720";
  if (step == "sleep") {
    const auto start = std::chrono::steady_clock::now();
    for (auto next = start + interval; next - start < std::chrono::duration<double>(seconds); next += interval) {
      std::this_thread::sleep_until(next);
      if (log) std::fprintf(log, "%lld\n", static_cast<long long>((std::chrono::steady_clock::now() - start).count()));
    }
    if (log) std::fclose(log);
    return 0;
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
  int w = 960, h = 720, x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  Uint32 flags = 0;
  if (size == "fullscreen") {
    SDL_Rect display;
    if (SDL_GetDisplayBounds(0, &display) != 0) return Fail("SDL_GetDisplayBounds");
    x = display.x, y = display.y, w = display.w, h = display.h;
    flags = SDL_WINDOW_BORDERLESS;
  } else if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1) {
    std::fprintf(stderr, "bare_sdl_loop: not a size: %s\n", size.c_str());
    return 2;
  }
  SDL_Window* window = SDL_CreateWindow("bare_sdl_loop", x, y, w, h, flags);
  if (!window) return Fail("SDL_CreateWindow");
  // The picture's place: as large as fits at 4:3, centred on black.
  SDL_Rect place{0, 0, w, w * 3 / 4};
  if (place.h > h) place = SDL_Rect{0, 0, h * 4 / 3, h};
  place.x = (w - place.w) / 2;
  place.y = (h - place.h) / 2;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* converted = nullptr;  // surface mode: the picture in the window's format
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
  if (!picture) return Fail("SDL_CreateRGBSurfaceWithFormat (picture)");
  uint32_t colours[256];
  SDL_Color palette[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | static_cast<uint32_t>(i) << 16 | (255 - i);
    palette[i] = SDL_Color{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 255};
  }
  SDL_SetPaletteColors(picture->format->palette, palette, 0, 256);
  if (surfaceMode) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return Fail("SDL_GetWindowSurface");
    converted = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, screen->format->format);
    if (!converted) return Fail("SDL_CreateRGBSurfaceWithFormat");
  } else {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return Fail("SDL_CreateRenderer");
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    if (!texture) return Fail("SDL_CreateTexture");
  }
  auto* pixels = static_cast<uint8_t*>(picture->pixels);  // pitch 320
  uint32_t seed = 1;
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return 0;
    }
    for (int i = 0; i < 500; ++i) {
      seed = seed * 1664525u + 1013904223u;
      pixels[(seed >> 8) % 64000] = static_cast<uint8_t>(seed >> 24);  // pitch 320 for width 320
    }
    if (surfaceMode) {
      SDL_Surface* screen = SDL_GetWindowSurface(window);
      if (!screen) return Fail("SDL_GetWindowSurface");
      if (SDL_BlitSurface(picture, nullptr, converted, nullptr) != 0) return Fail("SDL_BlitSurface (convert)");
      if (SDL_BlitScaled(converted, nullptr, screen, &place) != 0) return Fail("SDL_BlitScaled (stretch)");
      if (SDL_UpdateWindowSurface(window) != 0) return Fail("SDL_UpdateWindowSurface");
    } else {
      void* target = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &target, &pitch) != 0) return Fail("SDL_LockTexture");
      for (int y = 0; y < 200; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
        for (int x = 0; x < 320; ++x) row[x] = colours[pixels[y * picture->pitch + x]];
      }
      SDL_UnlockTexture(texture);
      if (SDL_RenderClear(renderer) != 0 || SDL_RenderCopy(renderer, texture, nullptr, &place) != 0) {
        return Fail("SDL_RenderCopy");
      }
      SDL_RenderPresent(renderer);
    }
    const auto now = std::chrono::steady_clock::now();
    if (log) {
      std::fprintf(log, "%lld\n", static_cast<long long>((now - start).count()));
      std::fflush(log);  // as the programs' hosts write theirs
    }
    if (now - start >= std::chrono::duration<double>(seconds)) break;
    next += interval;
    if (next < now) next = now;  // after a stall, on from now
    std::this_thread::sleep_until(next);
  }
  if (log) std::fclose(log);
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (converted) SDL_FreeSurface(converted);
  SDL_FreeSurface(picture);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
